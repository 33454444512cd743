#pragma once

#include "ui/FocusRing.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <functional>

class QVBoxLayout;

namespace quorvane {

// A theme colour, read anew each time the appearance changes.
using ThemeColor = QColor (*)();

// Draws a named symbol, tinted, centred in `box`, `size` pixels high.
void paintSymbol(QPainter& painter, const QString& name, const QRectF& box, qreal size, const QColor& color);

// A text in one of the theme's colours, which follows the appearance. Long
// texts wrap onto as many lines as they need.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    ThemedLabel(const QString& text, const QFont& font, ThemeColor color, QWidget* parent = nullptr);
    void setColorRole(ThemeColor color);

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolor();
    ThemeColor m_color;
};

// One symbol in a theme colour, sized like text of `size` pixels.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, qreal size, ThemeColor color, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol, ThemeColor color);
    QString symbol() const { return m_symbol; }
    void setFixedFrameWidth(int width);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_size;
    ThemeColor m_color;
    int m_frameWidth = 0;
};

// The on/off switch of a settings row: a small capsule, accent-tinted when on.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {32, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A title with a short description beneath it and a switch on the right.
// The row only reports the user's flips; whoever owns the setting writes it
// and, when it could not be changed, sets the switch back.
class SettingsToggleRow : public QWidget {
    Q_OBJECT
public:
    SettingsToggleRow(const QString& title, const QString& description, QWidget* parent = nullptr);

    bool isOn() const;
    // Shows a value without reporting it as the user's.
    void setOn(bool on);
    ToggleSwitch* toggle() const { return m_switch; }
    ThemedLabel* descriptionLabel() const { return m_description; }

Q_SIGNALS:
    void toggledByUser(bool on);

private:
    ToggleSwitch* m_switch;
    ThemedLabel* m_description;
};

// The card every tab's content sits on: rounded, in the card fill, with a
// hairline edge, 16 pixels of padding.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    SettingsCard(int spacing, QWidget* parent = nullptr);
    QVBoxLayout* contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

// A compact button: a symbol and a short text on a glass pill, on a capsule
// in the accent colour for the one action a card leads to, or bare (links).
// Tab reaches it, and Space, Return or Enter press it.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { glass, accent, plain };
    struct Look {
        qreal symbolSize = 10;
        QFont font;
        ThemeColor color = nullptr; // glass pills; accent ones draw in white
        int horizontalPadding = 12;
        int verticalPadding = 6;
        int spacing = 4;
        Style style = Style::glass;
        bool symbolAfterText = false; // links: the text, then an arrow
    };
    PillButton(const QString& symbol, const QString& text, const Look& look, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    Look m_look;
    bool m_hovered = false;
};

// A square glyph button on a small rounded badge (the snippet rows' edit
// and delete buttons, the steppers' minus and plus).
class BadgeIconButton : public QAbstractButton {
    Q_OBJECT
public:
    BadgeIconButton(const QString& symbol, qreal symbolSize, QSize frame, ThemeColor color, bool withBadge,
                    QWidget* parent = nullptr);
    QSize sizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_symbolSize;
    QSize m_frame;
    ThemeColor m_color;
    bool m_withBadge;
};

// Minus, a value and plus on one rounded badge. The buttons only report
// the presses; the owner keeps the value and its limits. A screen reader
// meets the whole as one spin box: it reads the shown value, and with a
// numeric range given it also reads and sets the number by its step.
class StepperControl : public QWidget {
    Q_OBJECT
public:
    StepperControl(const QString& name, int valueWidth, qreal symbolSize, QWidget* parent = nullptr);
    void setValueText(const QString& text);
    QString valueText() const;
    QAbstractButton* minusButton() const { return m_minus; }
    QAbstractButton* plusButton() const { return m_plus; }

    struct Range {
        int minimum = 0;
        int maximum = 0;
        int step = 1;
    };
    void setRange(const Range& range) { m_range = range; }
    std::optional<Range> range() const { return m_range; }
    // The number shown, and its text when that is more than the number.
    void setValue(int value, const QString& text = QString());
    std::optional<int> value() const { return m_number; }
    // An assistive tool set a value: `value` on the range and its step,
    // reported as requestedValue() for the owner to take or refuse.
    void requestValue(int value);

Q_SIGNALS:
    void stepped(int direction);
    void requestedValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BadgeIconButton* m_minus;
    BadgeIconButton* m_plus;
    ThemedLabel* m_value;
    std::optional<Range> m_range;
    std::optional<int> m_number;
};

// A header that folds its content away and unfolds it, with one label for
// each state.
class DisclosureGroup : public QWidget {
    Q_OBJECT
public:
    DisclosureGroup(const QString& collapsedLabel, const QString& expandedLabel, QWidget* content,
                    QWidget* parent = nullptr);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QAbstractButton* header() const { return m_header; }
    QWidget* content() const { return m_content; }

private:
    QString m_collapsedLabel;
    QString m_expandedLabel;
    QAbstractButton* m_header;
    QWidget* m_content;
    bool m_expanded = false;
};

// A row of mutually exclusive segments, the chosen one in the accent colour.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(const QStringList& labels, QWidget* parent = nullptr);
    int currentIndex() const { return m_current; }
    // Shows a choice without reporting it as the user's.
    void setCurrentIndex(int index);
    QAbstractButton* segment(int index) const { return m_segments.value(index); }

Q_SIGNALS:
    void chosenByUser(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QAbstractButton*> m_segments;
    int m_current = -1;
};

// The shared card title and group caption of the tabs.
ThemedLabel* makeSectionHeader(const QString& title, QWidget* parent = nullptr);
ThemedLabel* makeSubsectionHeader(const QString& heading, QWidget* parent = nullptr);
// A description text in the settings description type.
ThemedLabel* makeDescription(const QString& text, QWidget* parent = nullptr);
// A settings row's title column: the title over a short description.
QWidget* makeTitleColumn(const QString& title, const QString& description, QWidget* parent = nullptr,
                         ThemedLabel** descriptionOut = nullptr);

} // namespace quorvane

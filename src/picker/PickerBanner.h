#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QLabel;

namespace quorvane {

class SymbolButton;

// One banner under the picker's header: a symbol, a message that wraps
// onto more lines when it needs them, and at the right one action button
// (and, for banners that can be put away, a dismiss cross), all on a faint
// tint of the banner's colour.
class PickerBanner : public QWidget {
    Q_OBJECT
public:
    PickerBanner(const QString& symbol, const QColor& color, const QString& message, const QString& actionTitle,
                 bool dismissable, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;

    QLabel* messageLabel() const { return m_message; }
    QAbstractButton* actionButton() const { return m_action; }
    // Null when the banner cannot be dismissed.
    SymbolButton* dismissButton() const { return m_dismiss; }
    // Its action, then the dismiss cross when it has one.
    QList<QAbstractButton*> buttons() const;

Q_SIGNALS:
    void actionClicked();
    void dismissClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The message follows the appearance, also when it changes while the
    // banner shows.
    void applyTextColor();

    QString m_symbol;
    QColor m_color;
    QLabel* m_message;
    QAbstractButton* m_action;
    SymbolButton* m_dismiss = nullptr;
};

} // namespace quorvane

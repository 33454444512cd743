#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace quorvane {

class FocusableBoardPanel;

// The board panel's window, when `widget` lies in one.
FocusableBoardPanel* boardPanelOf(QWidget* widget);

// A text field in the board panel asks for the keyboard when it is clicked
// or focused and gives it back when editing ends (Return, Escape, leaving
// the field). `onEscape` runs before the keyboard goes back.
void makeKeyboardField(QLineEdit* field, std::function<void()> onEscape = {});
// A multi-line field asks for the keyboard when it is clicked or focused;
// Return may start a new line there, so whoever ends its editing gives the
// keyboard back.
void makeKeyboardField(QPlainTextEdit* field);

// A symbol drawn in one colour, optionally on a small filled circle; the
// tooltip is also its accessible name.
class PanelSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    PanelSymbolButton(const QString& symbol, int symbolSize, const QString& toolTip, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    void setToolTipText(const QString& toolTip);
    void setSymbolColor(const QColor& color) { m_color = color; update(); }
    void setCircle(bool circle) { m_circle = circle; update(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_symbolSize;
    QColor m_color;
    bool m_circle = false;
};

// A text button on a capsule: the glass pill of the header, or a tinted
// capsule of the selection bar.
class PanelPillButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { glass, input, dangerTint, dangerSolid };
    PanelPillButton(const QString& text, Style style, const QString& toolTip, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol) { m_symbol = symbol; updateGeometry(); update(); }
    void setStyle(Style style) { m_style = style; update(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont font() const;
    Style m_style;
    QString m_symbol;
};

} // namespace quorvane

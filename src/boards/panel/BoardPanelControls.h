#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

class QLineEdit;
class QPainter;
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

// The ring a control of the panel draws while the keyboard is on it (as
// the keyboard put it there): 1.5 pixels in `color`, just inside `frame`,
// rounded by `radius`, so the control keeps its size.
void paintFocusRing(QPainter& painter, const QRectF& frame, qreal radius, const QColor& color);

// A symbol drawn in one colour, optionally on a small filled circle; the
// tooltip is also its accessible name. Tab reaches it, where it shows a
// ring, and Space or Return presses it; a click leaves the keyboard where
// it is. Made a mark, it is only a picture beside a text or a field.
class PanelSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    PanelSymbolButton(const QString& symbol, int symbolSize, const QString& toolTip, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    void setToolTipText(const QString& toolTip);
    void setSymbolColor(const QColor& color) { m_color = color; update(); }
    void setCircle(bool circle) { m_circle = circle; update(); }
    // Takes no clicks and no keyboard.
    void makeMark();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_symbol;
    int m_symbolSize;
    QColor m_color;
    bool m_circle = false;
};

// A text button on a capsule: the glass pill of the header, or a tinted
// capsule of the selection bar. Tab reaches it, where it shows a ring in
// its text's colour, and Space or Return presses it.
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
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont font() const;
    Style m_style;
    QString m_symbol;
};

} // namespace quorvane

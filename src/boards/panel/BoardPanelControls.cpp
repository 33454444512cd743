/*
 * Gives the board panel its text-field handling, its symbol and pill buttons, and the ring both
 * buttons draw when the keyboard is on them. A text field gets an event filter that asks the panel
 * for the keyboard on a click or on focus; on a single-line field the same filter also gives it
 * back after Return or Escape. The buttons take focus by Tab but not by a click, offer each key to
 * pressOnKey() first, and paint themselves from the theme. The symbol button also brings its own
 * accessible interface, which reads the button's state afresh at each request.
 */
#include "boards/panel/BoardPanelControls.h"

#include "boards/panel/FocusableBoardPanel.h"
#include "ui/AccessibleFactory.h"
#include "ui/ButtonKeys.h"
#include "ui/FocusRing.h"
#include "ui/GlassPill.h"
#include "ui/ScrolledAway.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QTimer>
#include <QPointer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPainterPath>

namespace quorvane {

FocusableBoardPanel* boardPanelOf(QWidget* widget)
{
    // window() climbs to the top-level widget, so the cast succeeds only where that widget is the
    // panel. A null widget, or one that stands in another window, gives null, which callers have
    // to test for.
    return widget ? qobject_cast<FocusableBoardPanel*>(widget->window()) : nullptr;
}

namespace {

// The filter is a child of its field, so it dies with the field and m_field can be a plain
// pointer. The panel is looked up at each event and not stored, so a field can be set up before it
// is placed in the panel.
class KeyboardFieldFilter : public QObject {
public:
    // Without `ends`, the field only takes the keyboard; its owner gives it back.
    KeyboardFieldFilter(QWidget* field, bool ends, std::function<void()> onEscape)
        : QObject(field)
        , m_field(field)
        , m_ends(ends)
        , m_onEscape(std::move(onEscape))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: // a press soon after one that went before
        case QEvent::FocusIn:
            // A multi-line field gets its clicks on its viewport.
            if (watched != m_field && event->type() == QEvent::FocusIn)
                break;
            // One click can bring both a press and a FocusIn; the holdsKeyboard() test leaves out
            // a further request while the panel has the keyboard.
            if (FocusableBoardPanel* panel = boardPanelOf(m_field); panel && !panel->holdsKeyboard())
                panel->takeKeyboard(m_field);
            break;
        case QEvent::KeyPress: {
            // In a multi-line field Return and Escape pass through untouched.
            if (!m_ends)
                break;
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                // The callback runs while the panel still has the keyboard. It must not delete the
                // field at once, as release() reads m_field next.
                if (m_onEscape)
                    m_onEscape();
                release();
                return true;
            }
            // The queued call has this filter as its context, so it is dropped if the field is
            // destroyed while its Return is handled.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The field's own returnPressed runs first, then the keyboard goes back.
                QMetaObject::invokeMethod(this, [this] { release(); }, Qt::QueuedConnection);
            }
            break;
        }
        default:
            break;
        }
        // The event goes on to the field, so a click still places the cursor and typed keys still
        // arrive.
        return false;
    }

private:
    void release()
    {
        // A field of a card or an editor gives back only what that took.
        if (FocusableBoardPanel* panel = boardPanelOf(m_field))
            FocusableBoardPanel::isInBorrower(m_field) ? panel->returnBorrowedKeyboard() : panel->giveKeyboardBack();
    }

    QWidget* m_field;
    bool m_ends;
    std::function<void()> m_onEscape;
};

// A symbol that takes no clicks is a picture beside a text or a field, not
// a button: a screen reader reads it as one. Asked again each time, as a
// button is told it takes no clicks only after it is made.
class SymbolButtonAccessible : public QAccessibleWidget {
public:
    explicit SymbolButtonAccessible(PanelSymbolButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    bool isMark() const { return widget()->testAttribute(Qt::WA_TransparentForMouseEvents); }
    QAccessible::Role role() const override { return isMark() ? QAccessible::Graphic : QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The base class's own verdict is kept and only added to, so a hidden button stays off
        // screen whatever isOutOfReach() says.
        state.offscreen = state.offscreen || isOutOfReach(widget());
        return state;
    }
    QStringList actionNames() const override
    {
        return isMark() || !widget()->isEnabled() || isCovered(widget()) ? QStringList() : QStringList{pressAction()};
    }
    void doAction(const QString& name) override
    {
        // The same conditions as in actionNames() are tested again, because the button may have
        // been disabled or covered since a client read the list.
        if (name != pressAction() || isMark() || !widget()->isEnabled() || isCovered(widget()))
            return;
        // After the request: the click may close what holds the button.
        QTimer::singleShot(0, widget(), [button = QPointer<QAbstractButton>(static_cast<QAbstractButton*>(widget()))] {
            // The button can go away before the timer fires. If it was merely disabled by then,
            // click() does nothing.
            if (button)
                button->click();
        });
    }
};

QAccessibleInterface* symbolButtonAccessible(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<PanelSymbolButton*>(object))
        return new SymbolButtonAccessible(button);
    // Null tells Qt that this factory has no interface for the object, so that others can be
    // asked.
    return nullptr;
}

} // namespace

void paintFocusRing(QPainter& painter, const QRectF& frame, qreal radius, const QColor& color)
{
    constexpr qreal pen = 1.5;
    // A stroke lies half on each side of its path, so the path moves in by half the pen: on a
    // frame 26 wide the ring is 24.5 wide, and its outer edge falls exactly on the frame.
    const QRectF ring = frame.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    painter.save();
    // A caller may have faded its painter; the ring is drawn at full strength, and restore()
    // brings the fade back.
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, pen));
    painter.setBrush(Qt::NoBrush);
    // The radius is held to half the shorter side, so 13 on a 26 by 26 frame becomes 12.25. The
    // lower bound of 0 covers frames smaller than the pen, where the ring's size turns negative.
    const qreal r = std::max<qreal>(0, std::min(radius, std::min(ring.width(), ring.height()) / 2));
    painter.drawRoundedRect(ring, r, r);
    painter.restore();
}

void makeKeyboardField(QLineEdit* field, std::function<void()> onEscape)
{
    field->installEventFilter(new KeyboardFieldFilter(field, true, std::move(onEscape)));
}

void makeKeyboardField(QPlainTextEdit* field)
{
    auto* filter = new KeyboardFieldFilter(field, false, {});
    field->installEventFilter(filter);
    // Mouse presses reach the viewport while focus goes to the field itself, so one filter has to
    // watch both.
    field->viewport()->installEventFilter(filter);
}

PanelSymbolButton::PanelSymbolButton(const QString& symbol, int symbolSize, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_symbolSize(symbolSize)
{
    // This comes before setToolTipText(), since setting the accessible name can already make Qt
    // ask for the button's interface.
    installAccessibleFactoryOnce(symbolButtonAccessible);
    setToolTipText(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void PanelSymbolButton::makeMark()
{
    // The accessible interface tells a mark by this very attribute, so setting it also changes the
    // role and removes the press action.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void PanelSymbolButton::keyPressEvent(QKeyEvent* event)
{
    if (!pressOnKey(*this, event))
        QAbstractButton::keyPressEvent(event);
}

void PanelSymbolButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void PanelSymbolButton::setToolTipText(const QString& toolTip)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
}

// The size depends on neither the symbol nor its size, which is why setSymbol() needs a repaint
// but no new layout.
QSize PanelSymbolButton::sizeHint() const { return QSize(26, 26); }

void PanelSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_circle) {
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(Theme::glassBadgeFill());
        painter.setPen(QPen(QColor(255, 255, 255, 26), 0.5));
        painter.drawEllipse(circle);
    }
    // An unset colour is an invalid QColor and falls back to the theme's, looked up at each paint.
    const QColor color = m_color.isValid() ? m_color : Theme::metadataText();
    const QPixmap pixmap = SymbolIcons::pixmap(m_symbol, QSize(m_symbolSize, m_symbolSize),
                                               isEnabled() ? color : Theme::withOpacity(color, 0.5), devicePixelRatioF());
    painter.drawPixmap(QPoint((width() - m_symbolSize) / 2, (height() - m_symbolSize) / 2), pixmap);
    // The symbols are quiet greys: the ring is the accent, round on a circle.
    if (showsFocusRing(this))
        paintFocusRing(painter, QRectF(rect()), m_circle ? width() / 2.0 : 6, Theme::accent());
}

PanelPillButton::PanelPillButton(const QString& text, Style style, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
{
    setText(text);
    setToolTip(toolTip);
    setAccessibleName(text);
    setAccessibleDescription(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void PanelPillButton::keyPressEvent(QKeyEvent* event)
{
    if (!pressOnKey(*this, event))
        QAbstractButton::keyPressEvent(event);
}

// Hides QWidget::font(), which is not virtual. sizeHint() and paintEvent() must both measure with
// this one, or the text would not fit its capsule.
QFont PanelPillButton::font() const
{
    switch (m_style) {
    case Style::glass: return Theme::font(12, QFont::Medium);
    case Style::input: return Theme::font(11, QFont::Medium);
    case Style::dangerTint:
    case Style::dangerSolid: return Theme::font(11, QFont::DemiBold);
    }
    return Theme::font(12);
}

QSize PanelPillButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const bool glass = m_style == Style::glass;
    const int padX = glass ? 14 : (m_style == Style::input ? 10 : 12);
    const int padY = glass ? 7 : 5;
    // The symbol's 10 pixels and a gap of 5, the same 15 that paintEvent() reserves; the two must
    // change together.
    const int symbol = m_symbol.isEmpty() ? 0 : 10 + 5;
    return QSize(metrics.horizontalAdvance(text()) + 2 * padX + symbol, metrics.height() + 2 * padY);
}

void PanelPillButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void PanelPillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor textColor = Theme::primaryText();
    switch (m_style) {
    case Style::glass:
        GlassPill::paintBackground(painter, frame);
        GlassPill::paintBorder(painter, frame);
        if (!isEnabled())
            textColor = Theme::withOpacity(Theme::metadataText(), 0.5);
        break;
    case Style::input:
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::glassInputFill());
        painter.drawPath(GlassPill::capsule(frame));
        break;
    case Style::dangerTint:
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(Theme::danger(), 0.12));
        painter.drawPath(GlassPill::capsule(frame));
        textColor = Theme::danger();
        break;
    case Style::dangerSolid:
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::danger());
        painter.drawPath(GlassPill::capsule(frame));
        textColor = Qt::white;
        break;
    }
    // Done after the style has chosen its colour, so the symbol, the text and the ring all fade
    // while the button is pressed.
    if (isDown())
        textColor = Theme::withOpacity(textColor, 0.7);
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int symbolWidth = m_symbol.isEmpty() ? 0 : 15;
    // Centres symbol and text as one block. A glass pill with a symbol and a text 40 wide is 40 +
    // 28 + 15 = 83 wide: the symbol starts at 14, the text at 29, and 14 remain on the right.
    int x = (width() - textWidth - symbolWidth) / 2;
    if (!m_symbol.isEmpty()) {
        const QPixmap pixmap = SymbolIcons::pixmap(m_symbol, QSize(10, 10), textColor, devicePixelRatioF());
        painter.drawPixmap(QPoint(x, (height() - 10) / 2), pixmap);
        x += symbolWidth;
    }
    painter.setFont(font());
    painter.setPen(textColor);
    // The spare pixel keeps the last letter from being clipped where it is drawn slightly wider
    // than measured.
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (showsFocusRing(this)) {
        const QRectF inside = frame.adjusted(1.5, 1.5, -1.5, -1.5);
        paintFocusRing(painter, inside, inside.height() / 2, textColor);
    }
}

} // namespace quorvane

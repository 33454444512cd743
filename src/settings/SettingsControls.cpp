/*
 * Builds the widgets that settings pages are put together from: themed labels and symbols, a
 * toggle row, a card, buttons, a stepper, a segmented choice and a disclosure group. Colours are
 * asked of the theme at painting or when it reports a new appearance, so a theme change needs no
 * rebuilding. What the user does leaves as signals, while setters such as setOn() block the inner
 * button's signal, so that showing a stored value does not come back as a change. The stepper does
 * not move its own number: it emits a request, and the owner answers through setValue().
 */
#include "settings/SettingsControls.h"

#include "ui/AccessibleFactory.h"
#include "ui/ButtonKeys.h"
#include "ui/GlassPill.h"
#include "ui/ScrolledAway.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {

// Draws the symbol as a square centred in the box, whatever the box's shape. The side is rounded
// to a whole number and is at least 1, so a size of 8.6 gives 9.
void paintSymbol(QPainter& painter, const QString& name, const QRectF& box, qreal size, const QColor& color)
{
    const int pixels = std::max(1, int(std::lround(size)));
    // The device's pixel ratio goes into the rendering, while the target rectangle below stays in
    // logical units.
    const QPixmap pixmap =
        SymbolIcons::pixmap(name, QSize(pixels, pixels), color, painter.device()->devicePixelRatioF());
    // A symbol that yields no pixmap leaves its place blank and the painter untouched.
    if (pixmap.isNull())
        return;
    // The origin may fall on half a pixel: a side of 9 in a box 30 wide starts at 15 - 4.5 = 10.5.
    // Hence the smooth transform, which is undone by restore() for the caller.
    const QPointF origin(box.center().x() - pixels / 2.0, box.center().y() - pixels / 2.0);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(origin, QSizeF(pixels, pixels)), pixmap, pixmap.rect());
    painter.restore();
}

// --- ThemedLabel -----------------------------------------------------------

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, ThemeColor color, QWidget* parent)
    : QLabel(text, parent), m_color(color)
{
    setFont(font);
    setWordWrap(true);
    // Plain text keeps angle brackets in a title or a path from being read as markup.
    setTextFormat(Qt::PlainText);
    recolor();
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &ThemedLabel::recolor);
}

// An empty role does not bring back a default colour: recolor() then leaves the palette as the
// last role set it.
void ThemedLabel::setColorRole(ThemeColor color)
{
    m_color = color;
    recolor();
}

void ThemedLabel::changeEvent(QEvent* event)
{
    // recolor() calls setPalette(), which raises PaletteChange and not the application event
    // tested here, so the handler does not set itself off again.
    QLabel::changeEvent(event);
    // A new application palette replaces ours; the role is applied again.
    if (event->type() == QEvent::ApplicationPaletteChange)
        recolor();
}

void ThemedLabel::recolor()
{
    if (!m_color)
        return;
    // Starts from the present palette so that the other roles keep their values; just the two text
    // roles are replaced.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_color());
    p.setColor(QPalette::Text, m_color());
    setPalette(p);
}

// --- SymbolLabel -----------------------------------------------------------

SymbolLabel::SymbolLabel(const QString& symbol, qreal size, ThemeColor color, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_size(size), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Mouse events pass through to the widget beneath, so a symbol on a clickable surface does not
    // swallow the click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// A repaint is enough, because the size depends on m_size and m_frameWidth and not on which symbol
// is shown.
void SymbolLabel::setSymbol(const QString& symbol, ThemeColor color)
{
    m_symbol = symbol;
    m_color = color;
    update();
}

// The frame can widen the label but not cut it: sizeHint() takes the larger of frame and symbol. A
// common frame width lines up texts that follow symbols of different sizes.
void SymbolLabel::setFixedFrameWidth(int width)
{
    m_frameWidth = width;
    updateGeometry();
}

QSize SymbolLabel::sizeHint() const
{
    // A size of 13.5 with a frame width of 20 gives 20 by 14; with no wider frame it gives 14 by
    // 14.
    const int side = int(std::ceil(m_size));
    return {std::max(side, m_frameWidth), side};
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSymbol(painter, m_symbol, rect(), m_size, m_color ? m_color() : palette().color(QPalette::WindowText));
}

// --- ToggleSwitch ----------------------------------------------------------

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    // Being checkable makes the button keep the on or off state itself; painting reads it back
    // through isChecked().
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the one-pixel border inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? Theme::accent() : Theme::glassBadgeFill();
    if (!isEnabled())
        fill = Theme::withOpacity(fill, 0.5);
    painter.setPen(isChecked() ? Qt::NoPen : QPen(Theme::glassSeparator(), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    // The knob keeps 2 pixels of track around it: a track 20 high holds a knob of 16, placed 2
    // from the left end when off and 2 from the right end when on.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (showsFocusRing(this)) {
        painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.5), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track, radius, radius);
    }
}

// --- Rows and texts ----------------------------------------------------------

ThemedLabel* makeSectionHeader(const QString& title, QWidget* parent)
{
    return new ThemedLabel(title, Theme::Typography::header(), &Theme::primaryText, parent);
}

// The small top margin sets the heading apart from what stands above it, on top of the spacing of
// the layout it is put in.
ThemedLabel* makeSubsectionHeader(const QString& heading, QWidget* parent)
{
    QFont font = Theme::font(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    auto* label = new ThemedLabel(heading.toUpper(), font, &Theme::metadataText, parent);
    label->setContentsMargins(0, 4, 0, 0);
    return label;
}

ThemedLabel* makeDescription(const QString& text, QWidget* parent)
{
    return new ThemedLabel(text, Theme::Typography::settingsDescription(), &Theme::subtleText, parent);
}

// Stacks a title over its description. The column owns both labels; a caller that wants to reword
// the description later passes descriptionOut and gets a pointer it must not delete.
QWidget* makeTitleColumn(const QString& title, const QString& description, QWidget* parent,
                         ThemedLabel** descriptionOut)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new ThemedLabel(title, Theme::Typography::settingsLabel(), &Theme::primaryText, column));
    auto* text = new ThemedLabel(description, Theme::font(11), &Theme::subtleText, column);
    layout->addWidget(text);
    if (descriptionOut)
        *descriptionOut = text;
    return column;
}

// The switch is made in the initialiser list, before the texts, and makeTitleColumn() fills
// m_description on the way. The title column takes the stretch, so the switch stays at the right
// edge.
SettingsToggleRow::SettingsToggleRow(const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent), m_switch(new ToggleSwitch(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTitleColumn(title, description, this, &m_description), 1);
    layout->addSpacing(8);
    layout->addWidget(m_switch, 0, Qt::AlignVCenter);
    // The switch has no text of its own, so the row's title and description are handed to it for
    // assistive tools.
    m_switch->setAccessibleName(title);
    m_switch->setAccessibleDescription(description);
    m_switch->setToolTip(title);
    // Toggled, not clicked: assistive tools flip a switch without a click.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) { Q_EMIT toggledByUser(on); });
}

bool SettingsToggleRow::isOn() const { return m_switch->isChecked(); }

// Shows a state without reporting it: toggledByUser hangs on the switch's toggled signal, which is
// blocked until this method returns. Without the block, loading a setting would look like the user
// flipping it.
void SettingsToggleRow::setOn(bool on)
{
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(on);
    m_switch->update();
}

// --- SettingsCard ----------------------------------------------------------

SettingsCard::SettingsCard(int spacing, QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(spacing);
    // No background is filled in beforehand, so the corners outside the rounded frame show what
    // lies behind the card.
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void SettingsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half the pen's width of 0.5, which keeps the whole line inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(Theme::glassSeparator(), 0.5));
    painter.setBrush(Theme::glassCardFill());
    painter.drawRoundedRect(frame, 14, 14);
}

// --- PillButton ------------------------------------------------------------

PillButton::PillButton(const QString& symbol, const QString& text, const Look& look, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_look(look)
{
    setText(text);
    // The font must be the look's own, since sizeHint() measures with font() and paintEvent()
    // draws with it.
    setFont(look.font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
    setToolTip(text);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// Adds up the same parts that paintEvent() lays out, so the two must change together or the text
// no longer fits. With a padding of 12, a symbol of 10.5, a spacing of 6 and a text 50 wide, the
// width is 24 + 11 + 6 + 50 = 91.
QSize PillButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int symbol = m_symbol.isEmpty() ? 0 : int(std::ceil(m_look.symbolSize)) + m_look.spacing;
    const int width = 2 * m_look.horizontalPadding + symbol + metrics.horizontalAdvance(text());
    const int height = 2 * m_look.verticalPadding + std::max(metrics.height(), int(std::ceil(m_look.symbolSize)));
    return {width, height};
}

// pressOnKey() gets the key first, and the base class sees just those it did not take.
void PillButton::keyPressEvent(QKeyEvent* event)
{
    if (!pressOnKey(*this, event))
        QAbstractButton::keyPressEvent(event);
}

void PillButton::enterEvent(QEnterEvent* event)
{
    // Painting reads this flag, so each change of it asks for a repaint.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PillButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// The style settles the ground and the ink together. Symbol and text then share that ink, so
// dimming it once for a disabled button fades both alike.
void PillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    QColor ink;
    if (m_look.style == Style::accent) {
        const qreal radius = frame.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_hovered || isDown() ? Theme::accent().darker(110) : Theme::accent());
        painter.drawRoundedRect(frame, radius, radius);
        ink = Qt::white;
    } else if (m_look.style == Style::glass) {
        // The hover tint goes between background and border, so that it does not cover the rim.
        GlassPill::paintBackground(painter, frame);
        if (m_hovered || isDown())
            painter.fillPath(GlassPill::capsule(frame), Theme::withOpacity(Theme::glassRowHover(), 0.8));
        GlassPill::paintBorder(painter, frame);
        ink = m_look.color ? m_look.color() : Theme::subtleText();
    } else {
        ink = m_look.color ? m_look.color() : Theme::accent();
        if (m_hovered || isDown())
            ink = ink.darker(115);
    }
    if (!isEnabled())
        ink = Theme::withOpacity(ink, 0.45);

    const QFontMetrics metrics(font());
    const int symbol = m_symbol.isEmpty() ? 0 : int(std::ceil(m_look.symbolSize));
    const int content = (symbol ? symbol + m_look.spacing : 0) + metrics.horizontalAdvance(text());
    // Symbol, gap and text are centred as one block. In the example of sizeHint() the content is
    // 67 wide, so in a button of 91 it starts at 12, which is the padding again.
    qreal x = (width() - content) / 2.0;
    if (symbol && !m_look.symbolAfterText) {
        paintSymbol(painter, m_symbol, QRectF(x, 0, symbol, height()), m_look.symbolSize, ink);
        x += symbol + m_look.spacing;
    }
    painter.setPen(ink);
    painter.setFont(font());
    const int textWidth = metrics.horizontalAdvance(text());
    // One pixel more than the measured width leaves room for rounding, so the last letter is not
    // clipped.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (symbol && m_look.symbolAfterText)
        paintSymbol(painter, m_symbol, QRectF(x + textWidth + m_look.spacing, 0, symbol, height()), m_look.symbolSize,
                    ink);
    if (showsFocusRing(this)) {
        // An accent ring vanishes on an accent capsule: that one is ringed
        // in its text's colour, inside its edge.
        const bool onAccent = m_look.style == Style::accent;
        painter.setPen(QPen(onAccent ? ink : Theme::withOpacity(Theme::accent(), 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring's pen is 1.5 wide, so an inset of 0.75 puts its outer edge on the button's
        // edge. On an accent capsule 2.25 leaves 1.5 of the fill showing around it.
        const qreal inset = onAccent ? 2.25 : 0.75;
        const QRectF ring = frame.adjusted(inset, inset, -inset, -inset);
        const qreal radius = m_look.style == Style::plain ? 3 : ring.height() / 2;
        painter.drawRoundedRect(ring, radius, radius);
    }
}

// --- BadgeIconButton ---------------------------------------------------------

BadgeIconButton::BadgeIconButton(const QString& symbol, qreal symbolSize, QSize frame, ThemeColor color,
                                 bool withBadge, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_symbolSize(symbolSize)
    , m_frame(frame)
    , m_color(color)
    , m_withBadge(withBadge)
{
    // The given frame, not the symbol's size, is the area that takes clicks, so a small symbol
    // stays easy to hit.
    setFixedSize(frame);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void BadgeIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a badge the ground is there at rest and brightens under the pointer. Without one
    // nothing is drawn behind the symbol until the button is pressed.
    if (m_withBadge) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(underMouse() || isDown() ? Theme::glassRowSelected() : Theme::glassBadgeFill());
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    } else if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::glassRowHover());
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    // A missing colour role falls back to the primary text colour.
    QColor ink = m_color ? m_color() : Theme::primaryText();
    if (!isEnabled())
        ink = Theme::withOpacity(ink, 0.45);
    paintSymbol(painter, m_symbol, rect(), m_symbolSize, ink);
    if (showsFocusRing(this)) {
        painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
    }
}

// --- StepperControl ----------------------------------------------------------

namespace {

// The stepper as a spin box: its value as text and, where the owner gave a
// range, as a number with the range's limits and step.
class StepperAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // The cast in stepper() relies on this constructor: it takes nothing but a StepperControl, so
    // widget() is one.
    explicit StepperAccessible(StepperControl* stepper) : QAccessibleWidget(stepper, QAccessible::SpinBox) {}

    // The value interface is offered just when there is a range, because the limit methods below
    // read range() without a check. A stepper without one is still announced through its text.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface && stepper()->range())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? stepper()->valueText() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        // The base class's judgement is kept, and what isOutOfReach() reports is added to it.
        QAccessible::State state = QAccessibleWidget::state();
        state.offscreen = state.offscreen || isOutOfReach(widget());
        return state;
    }
    // An invalid QVariant stands for a stepper that has no number, just a text.
    QVariant currentValue() const override { return stepper()->value() ? QVariant(*stepper()->value()) : QVariant(); }
    // A dialog over the settings takes every change, as it takes the pointer's.
    void setCurrentValue(const QVariant& value) override
    {
        // The value goes through requestValue(), so it is clamped and snapped, and the shown
        // number changes when the owner answers. A value that is no number becomes 0 and is
        // brought into range like the rest.
        if (!isCovered(widget()))
            stepper()->requestValue(value.toInt());
    }
    QVariant maximumValue() const override { return stepper()->range()->maximum; }
    QVariant minimumValue() const override { return stepper()->range()->minimum; }
    QVariant minimumStepSize() const override { return stepper()->range()->step; }

private:
    StepperControl* stepper() const { return static_cast<StepperControl*>(widget()); }
};

// Qt asks with the object's class name and then with those of its base classes, so a subclass of
// the stepper is recognised too. Returning nullptr lets the search go on; a returned interface
// belongs to Qt.
QAccessibleInterface* stepperInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String(StepperControl::staticMetaObject.className()))
        if (auto* stepper = qobject_cast<StepperControl*>(object))
            return new StepperAccessible(stepper);
    return nullptr;
}

// Runs from the stepper's constructor, so the owner of a stepper has nothing to register
// beforehand.
void installStepperAccessibility()
{
    installAccessibleFactoryOnce(stepperInterface);
}

} // namespace

// The two buttons are made without a badge of their own, since paintEvent() draws one behind the
// whole control.
StepperControl::StepperControl(const QString& name, int valueWidth, qreal symbolSize, QWidget* parent)
    : QWidget(parent)
    , m_minus(new BadgeIconButton(QStringLiteral("minus"), symbolSize, QSize(30, 30), &Theme::primaryText, false, this))
    , m_plus(new BadgeIconButton(QStringLiteral("plus"), symbolSize, QSize(30, 30), &Theme::primaryText, false, this))
    , m_value(new ThemedLabel(QString(), Theme::font(12, QFont::Medium), &Theme::primaryText, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // ThemedLabel turns wrapping on, and in a fixed width a long value would then break into a
    // second line.
    m_value->setWordWrap(false);
    m_value->setAlignment(Qt::AlignCenter);
    // The fixed width keeps the plus button in place while the value grows or shrinks.
    m_value->setFixedWidth(valueWidth);
    layout->addWidget(m_minus);
    layout->addWidget(m_value);
    layout->addWidget(m_plus);
    // The name is expected in lower case: "session length" gives "Decrease session length" here
    // and "Session length" for the control as a whole.
    m_minus->setAccessibleName(QStringLiteral("Decrease ") + name);
    m_minus->setToolTip(m_minus->accessibleName());
    m_plus->setAccessibleName(QStringLiteral("Increase ") + name);
    m_plus->setToolTip(m_plus->accessibleName());
    // The value label reads as the value; the badge carries the name.
    m_value->setAccessibleDescription(name);
    setAccessibleName(name.left(1).toUpper() + name.mid(1));
    installStepperAccessibility();
    // Just the direction goes out. How far a step leads and where it ends is for the owner to work
    // out.
    connect(m_minus, &QAbstractButton::clicked, this, [this] { Q_EMIT stepped(-1); });
    connect(m_plus, &QAbstractButton::clicked, this, [this] { Q_EMIT stepped(+1); });
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// The value is also put on both buttons as their description, so that someone who has the focus on
// a button can hear it. The change event is built just when an assistive tool is listening, and
// carries the number if there is one, else the text.
void StepperControl::setValueText(const QString& text)
{
    m_value->setText(text);
    m_minus->setAccessibleDescription(text);
    m_plus->setAccessibleDescription(text);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, m_number ? QVariant(*m_number) : QVariant(text));
        QAccessible::updateAccessibility(&event);
    }
}

void StepperControl::setValue(int value, const QString& text)
{
    // Stored before the text is set, because setValueText() reports m_number; the other way round,
    // tools would be told the previous number.
    m_number = value;
    setValueText(text.isEmpty() ? QString::number(value) : text);
}

// Turns a wished-for number into one on the range's grid and emits it. The control's own value
// stays as it is, and without a range the request is dropped.
void StepperControl::requestValue(int value)
{
    if (!m_range)
        return;
    const Range& r = *m_range;
    // A step of 0 or less would divide by zero or turn the grid around, so it counts as 1.
    const int step = qMax(1, r.step);
    // The range's minimum must not exceed its maximum, as std::clamp requires. The wider type
    // keeps the sums below from overflowing.
    const qint64 clamped = std::clamp<qint64>(value, r.minimum, r.maximum);
    // The nearest value the buttons could reach.
    const qint64 snapped = r.minimum + (clamped - r.minimum + step / 2) / step * step;
    // Rounding up may pass the last value on the grid. With 0 to 10 by 4, a request for 10 snaps
    // to 12 and is held at 10 - 10 % 4 = 8, not at the maximum.
    Q_EMIT requestedValue(int(std::min<qint64>(snapped, r.maximum - (r.maximum - r.minimum) % step)));
}

QString StepperControl::valueText() const { return m_value->text(); }

void StepperControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::glassBadgeFill());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

// --- SegmentedControl ---------------------------------------------------------

namespace {

// One choice of the segmented control. It paints its fill when checked and leaves the shared
// ground to its parent.
class Segment : public QAbstractButton {
public:
    Segment(const QString& label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setToolTip(label);
        setCheckable(true);
        // Exclusive among siblings, so the segments of one control must share a parent. Checking
        // one releases the other, and a click on the checked one does not turn it off.
        setAutoExclusive(true);
        setFont(Theme::font(12));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Leaves 10 pixels on either side of the label and 4 above and below; the expanding policy
        // then shares out spare width.
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 20, metrics.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::accent());
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
        }
        painter.setPen(isChecked() ? QColor(Qt::white) : Theme::primaryText());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        // The ring has the accent colour and would not show on the accent fill, so a checked
        // segment goes without.
        if (showsFocusRing(this) && !isChecked()) {
            painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.6), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        }
    }
};

} // namespace

SegmentedControl::SegmentedControl(const QStringList& labels, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* segment = new Segment(labels[i], this);
        m_segments.append(segment);
        layout->addWidget(segment);
        // A new choice toggles two segments, the one released and the one checked. The released
        // one is ignored, so a change is reported once, with the new index already in m_current.
        connect(segment, &QAbstractButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            m_current = i;
            Q_EMIT chosenByUser(i);
        });
    }
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void SegmentedControl::setCurrentIndex(int index)
{
    // An index out of range leaves the present choice standing.
    if (index < 0 || index >= m_segments.size())
        return;
    m_current = index;
    // Blocking the newly checked segment is enough to stay quiet: the released one still emits
    // toggled(false), which the constructor's handler drops.
    const QSignalBlocker quiet(m_segments[index]);
    m_segments[index]->setChecked(true);
    // The one checked before lets go by itself, but quietly too.
    for (QAbstractButton* segment : std::as_const(m_segments))
        segment->update();
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::glassSeparator(), 0.5));
    painter.setBrush(Theme::glassBadgeFill());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 6, 6);
}

// --- DisclosureGroup ---------------------------------------------------------

namespace {

// The disclosure header: a chevron that turns with the state and a label.
class DisclosureHeader : public QAbstractButton {
public:
    explicit DisclosureHeader(QWidget* parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setFont(Theme::font(11, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QObject::connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The 14 is the column kept for the chevron, the same offset at which paintEvent() starts
        // the text; the two must stay equal.
        return {14 + metrics.horizontalAdvance(text()) + 2, metrics.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, isChecked() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                    QRectF(0, 0, 10, height()), 9, Theme::subtleText());
        painter.setPen(Theme::subtleText());
        painter.setFont(font());
        painter.drawText(QRectF(14, 0, width() - 14, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (showsFocusRing(this)) {
            painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.6), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
    }
};

} // namespace

// Puts a clickable header over a content widget that it shows or hides. The content must not be
// null.
DisclosureGroup::DisclosureGroup(const QString& collapsedLabel, const QString& expandedLabel, QWidget* content,
                                 QWidget* parent)
    : QWidget(parent)
    , m_collapsedLabel(collapsedLabel)
    , m_expandedLabel(expandedLabel)
    , m_header(new DisclosureHeader(this))
    , m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header, 0, Qt::AlignLeft);
    // The group takes the content over as its child, so it is destroyed with the group.
    content->setParent(this);
    layout->addWidget(content);
    connect(m_header, &QAbstractButton::toggled, this, [this](bool on) { setExpanded(on); });
    // Starts closed, and this call also gives the header its first label.
    setExpanded(false);
}

// Clicks and calls from code both end here, so label, chevron, content and m_expanded change
// together.
void DisclosureGroup::setExpanded(bool expanded)
{
    m_expanded = expanded;
    {
        // The header's toggled signal leads back to this method; blocked, a call from code does
        // not enter it a second time.
        const QSignalBlocker quiet(m_header);
        m_header->setChecked(expanded);
    }
    const QString label = expanded ? m_expandedLabel : m_collapsedLabel;
    m_header->setText(label);
    m_header->setAccessibleName(label);
    m_header->setToolTip(label);
    // The two labels may differ in width and the header has a fixed size policy, so the layout is
    // told to ask for its size again.
    m_header->updateGeometry();
    // Hidden content takes no room in the layout, so the group shrinks to its header.
    m_content->setVisible(expanded);
}

} // namespace quorvane

/*
 * Builds one banner row from a symbol, a wrapping message, an action button and an optional
 * dismiss button, and paints the tint behind them. The symbol and the action button are private
 * widgets that paint themselves in the colour given at construction, while the message is a QLabel
 * coloured through its palette. Clicks go out as the banner's own signals, so its owner decides
 * what they do. When the appearance changes, the palette is set anew and the banner and its
 * children repaint.
 */
#include "picker/PickerBanner.h"

#include "ui/FocusRing.h"
#include "ui/Theme.h"
#include "ui/PickerPainting.h"
#include "picker/SymbolButton.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace quorvane {

namespace {

// The banner's colour for its symbol and the words of its button: on the
// dark appearance a lighter shade, since the full accent on its own faint
// tint over a dark ground is hard to read.
QColor ink(const QColor& color)
{
    // Worked out at each paint, so a repaint is enough to follow a change of appearance.
    return Theme::isDark() ? color.lighter(140) : color;
}

// The banner's own action: its title in the banner's colour on a capsule
// of the same colour, faint.
class BannerButton : public QAbstractButton {
public:
    BannerButton(const QString& title, const QColor& color, QWidget* parent) : QAbstractButton(parent), m_color(color)
    {
        setText(title);
        setAccessibleName(title);
        // Reached by the keyboard's own moves, never taken by a click.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::ArrowCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Rounded up so that the title is not cut short, then 10 pixels of room at each side and 4
        // above and below: a title 40.2 wide makes a button 61 wide.
        return {int(std::ceil(metrics.horizontalAdvance(text()))) + 20, int(std::ceil(metrics.height())) + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The opacity holds for all that is painted after it, so capsule, title and focus ring dim
        // together while the button is pressed.
        if (isDown())
            painter.setOpacity(0.7);
        const QRectF frame(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(m_color, 0.15));
        // A radius of half the height turns both ends into half circles.
        painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        painter.setFont(font());
        painter.setPen(ink(m_color));
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (showsFocusRing(this))
            paintFocusRing(painter, frame, frame.height() / 2);
    }

private:
    QColor m_color;
};

// The banner's symbol in its colour.
class BannerSymbol : public QWidget {
public:
    BannerSymbol(const QString& symbol, const QColor& color, QWidget* parent)
        : QWidget(parent), m_symbol(symbol), m_color(color)
    {
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        PickerPainting::drawSymbol(painter, m_symbol, QRectF(rect()), 13, ink(m_color));
    }

private:
    QString m_symbol;
    QColor m_color;
};

} // namespace

PickerBanner::PickerBanner(const QString& symbol, const QColor& color, const QString& message,
                           const QString& actionTitle, bool dismissable, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_color(color)
    , m_message(new QLabel(message, this))
    , m_action(new BannerButton(actionTitle, color, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_message->setWordWrap(true);
    m_message->setFont(Theme::font(12, QFont::Medium));
    // Characters that look like markup are shown as they are, not read as rich text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    applyTextColor();
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this] {
        applyTextColor();
        update();
        // The symbol and the action button pick their shade while painting, so they need only a
        // repaint; the label's colour sits in its palette and had to be set above.
        for (QWidget* child : findChildren<QWidget*>())
            child->update();
    });
    m_action->setFont(Theme::font(11, QFont::DemiBold));
    connect(m_action, &QAbstractButton::clicked, this, &PickerBanner::actionClicked);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(8);
    layout->addWidget(new BannerSymbol(symbol, color, this), 0, Qt::AlignVCenter);
    // The only stretch in the row: the message takes the width that the fixed parts leave, and
    // wraps within it.
    layout->addWidget(m_message, 1);
    layout->addWidget(m_action, 0, Qt::AlignVCenter);
    if (dismissable) {
        m_dismiss = new SymbolButton(QStringLiteral("xmark"), 10, this);
        m_dismiss->setFrameSize(18);
        m_dismiss->setToolTip(QStringLiteral("Dismiss"));
        connect(m_dismiss, &SymbolButton::clicked, this, &PickerBanner::dismissClicked);
        layout->addWidget(m_dismiss, 0, Qt::AlignVCenter);
    }
}

QList<QAbstractButton*> PickerBanner::buttons() const
{
    QList<QAbstractButton*> out{m_action};
    // Null unless the banner was made dismissable.
    if (m_dismiss)
        out.append(m_dismiss);
    return out;
}

void PickerBanner::applyTextColor()
{
    // Starts from the label's own palette, so only the text colour changes.
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, Theme::primaryText());
    m_message->setPalette(palette);
}

void PickerBanner::setMessage(const QString& message)
{
    if (m_message->text() != message)
        m_message->setText(message);
}

QString PickerBanner::message() const
{
    return m_message->text();
}

void PickerBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fainter than the action's capsule at 0.15, which therefore still stands out on it.
    painter.fillRect(rect(), Theme::withOpacity(m_color, 0.08));
}

} // namespace quorvane

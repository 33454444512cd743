/*
 * Draws one card of the quick guide: key caps on the left, two lines of text on the right, on a
 * rounded box with a gradient edge. The card's kind is fixed at construction and selects the
 * texts, margins, fill and edge in each place. KeyCombo measures the keys once to fix its size and
 * then walks the same widths again to paint them. Colours come from Theme, so applyColors() and a
 * repaint follow each change of appearance.
 */
#include "onboarding/ShortcutCard.h"

#include "onboarding/KeyCap.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr qreal kCorner = 14;
constexpr qreal kKeyGap = 5;

// Shared by the measuring and the painting code, as is plusFont(), so that both work with the same
// width.
QString plusSign()
{
    return QStringLiteral("+");
}

QFont plusFont()
{
    return Theme::font(13, QFont::Medium);
}

// The drawn keys and the plus between them.
class KeyCombo : public QWidget {
public:
    explicit KeyCombo(bool highlight)
        : m_highlight(highlight)
    {
        const QStringList keys = ShortcutCard::keys();
        qreal width = 0;
        for (const QString& key : keys)
            width += KeyCap::width(key);
        // There is one plus fewer than there are keys, each with a gap on both sides. With two
        // keys and a plus 8 wide this adds 1 * (2 * 5 + 8) = 18.
        width += (keys.size() - 1) * (2 * kKeyGap + QFontMetricsF(plusFont()).horizontalAdvance(plusSign()));
        // Room below for the lip and the shadow.
        setFixedSize(int(std::ceil(width)) + 1, int(KeyCap::side) + 3);
        setAccessibleName(keys.join(QLatin1Char('+')));
    }

protected:
    // The steps of x must add up to the width the constructor worked out, or the last key is cut
    // off or leaves a space. Change the two together.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QStringList keys = ShortcutCard::keys();
        qreal x = 0;
        const qreal plusWidth = QFontMetricsF(plusFont()).horizontalAdvance(plusSign());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const qreal w = KeyCap::width(keys.at(i));
            KeyCap::paint(painter, QRectF(x, 0, w, KeyCap::side), keys.at(i), m_highlight, Theme::isDark());
            x += w;
            // No plus follows the last key.
            if (i + 1 < keys.size()) {
                x += kKeyGap;
                painter.setPen(m_highlight ? Theme::subtleText() : Theme::metadataText());
                painter.setFont(plusFont());
                painter.drawText(QRectF(x, 0, plusWidth, KeyCap::side), Qt::AlignCenter, plusSign());
                x += plusWidth + kKeyGap;
            }
        }
    }

private:
    // Set for the hold card; it is passed on to the key caps and picks the colour of the plus.
    bool m_highlight;
};

void setColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

// The key combo and the labels are made without a parent; adding them to the card's layouts makes
// them its children.
ShortcutCard::ShortcutCard(Kind kind, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_keys(new KeyCombo(kind == Kind::hold)), m_first(new QLabel), m_second(new QLabel)
{
    const bool hold = kind == Kind::hold;
    auto* row = new QHBoxLayout(this);
    row->setSpacing(16);
    row->setContentsMargins(16, hold ? 16 : 14, 16, hold ? 16 : 14);
    row->addWidget(m_keys, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(hold ? 4 : 2);
    // The hold card's line is built from HTML spans in two sizes, which plain text would show as
    // tags.
    m_first->setTextFormat(Qt::RichText);
    m_second->setWordWrap(true);
    m_second->setTextFormat(Qt::PlainText);
    // Only the second line is filled in here for the hold card. Its first line has the colours
    // written into the markup, so applyColors() sets that text.
    if (hold) {
        m_second->setText(QStringLiteral("Opens the picker \u2014 browse and paste from your clipboard history."));
        m_second->setFont(Theme::font(12));
    } else {
        m_first->setText(QStringLiteral("Tap"));
        m_first->setFont(Theme::font(13, QFont::Medium));
        m_second->setText(QStringLiteral("Pastes normally \u2014 business as usual."));
        m_second->setFont(Theme::font(12));
    }
    texts->addWidget(m_first);
    texts->addWidget(m_second);
    // The stretch gives the texts all the width the keys do not use, so the second line wraps as
    // late as it can.
    row->addLayout(texts, 1);
    setAccessibleName(hold ? QStringLiteral("Hold Ctrl+V for 1 second: opens the picker")
                           : QStringLiteral("Tap Ctrl+V: pastes normally"));
    // The keys are drawn beside the line, so a screen reader would read it
    // without them ("Hold  for 1 second").
    const QString keyNames = keys().join(QLatin1Char('+'));
    m_first->setAccessibleName(hold ? QStringLiteral("Hold %1 for 1 second").arg(keyNames)
                                    : QStringLiteral("Tap %1").arg(keyNames));
    // Has to run once here, since without it the hold card's first line would stay empty until the
    // theme changes.
    applyColors();
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this] {
        // The repaint also covers the children on top of the card, which is how KeyCombo gets its
        // new colours without a connection of its own.
        applyColors();
        update();
    });
}

void ShortcutCard::applyColors()
{
    if (m_kind == Kind::hold) {
        // "Hold" large and bold, "  for 1 second" smaller, on one baseline.
        m_first->setText(QStringLiteral("<span style=\"font-size:16px; font-weight:700; color:%1\">Hold</span>"
                                        "<span style=\"font-size:12px; font-weight:500; color:%2\">&nbsp;&nbsp;for 1 second</span>")
                             .arg(Theme::primaryText().name(), Theme::subtleText().name()));
        setColor(m_second, Theme::subtleText());
    } else {
        // Here the first line holds no colours in its text, so the palette is enough.
        setColor(m_first, Theme::subtleText());
        setColor(m_second, Theme::metadataText());
    }
}

void ShortcutCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Theme::isDark();
    const QColor label = Theme::primaryText();
    // Tints are the primary text colour at a low opacity, so they follow the theme along with the
    // text.
    const auto tinted = [&](qreal opacity) { return Theme::withOpacity(label, opacity); };
    const bool hold = m_kind == Kind::hold;
    const qreal border = hold ? 1 : 0.75;
    // A pen paints half its width on either side of the path. Moving the box in by half the
    // border, 0.5 for hold and 0.375 for tap, keeps the whole line inside the widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, kCorner, kCorner);
    painter.fillPath(shape, hold ? tinted(dark ? 0.08 : 0.06) : Theme::glassCardFill());

    // Runs straight down the left side, so the edge changes from top to bottom only and is
    // stronger at the top.
    QLinearGradient edge(box.topLeft(), box.bottomLeft());
    if (hold) {
        edge.setColorAt(0, tinted(dark ? 0.5 : 0.2));
        edge.setColorAt(1, tinted(dark ? 0.15 : 0.08));
    } else {
        edge.setColorAt(0, QColor(255, 255, 255, qRound(255 * 0.25)));
        edge.setColorAt(1, QColor(255, 255, 255, qRound(255 * 0.06)));
    }
    painter.setPen(QPen(QBrush(edge), border));
    // The shape is already filled; this pass is to draw its outline alone.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace quorvane

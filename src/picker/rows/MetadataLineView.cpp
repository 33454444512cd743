/*
 * Lays out and paints the metadata line as a row of measured pieces. piecesOf() lists them in
 * drawing order, sizeHint() adds up their widths, and paintEvent() builds them again, lets fit()
 * shorten them to the widget's width and draws them from left to right. No layout is kept between
 * calls, so the setters only store state and ask Qt for a repaint, and setLine() also for a new
 * size.
 */
#include "picker/rows/MetadataLineView.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvane {

namespace {

// One element of the line, measured, in drawing order.
struct Piece {
    enum class Kind { badge, text, icon };
    Kind kind = Kind::text;
    QString text;
    QFont font;
    QColor color;
    qreal width = 0;
    bool elidable = false; // the title, then the name, give way when room is short
    int elidePriority = 0; // lower gives way first
};

QFont badgeFont()
{
    return Theme::font(9, QFont::DemiBold);
}

qreal badgeSymbolPixels()
{
    return 8;
}

qreal badgeWidth(const QString& text)
{
    // Padding, symbol, gap, text, padding: a text 40 wide gives 6 + 8 + 3 + 40 + 6 = 63.
    // paintEvent() repeats the 6 and the 3 as offsets, so change them together.
    return 6 + badgeSymbolPixels() + 3 + QFontMetricsF(badgeFont()).horizontalAdvance(text) + 6;
}

qreal badgeHeight()
{
    // Leaves two pixels above and below the taller of text and symbol.
    return std::ceil(std::max(QFontMetricsF(badgeFont()).height(), badgeSymbolPixels())) + 4;
}

Piece textPiece(const QString& text, const QFont& font, const QColor& color)
{
    return {Piece::Kind::text, text, font, color, QFontMetricsF(font).horizontalAdvance(text), false, 0};
}

QList<Piece> piecesOf(const MetadataLine& line, bool hasIcon, bool emphasized)
{
    QList<Piece> pieces;
    // The dot is a piece of its own. Each optional group brings one after it and the age always
    // comes last, so the line neither starts nor ends with a dot.
    const Piece separator = textPiece(MetadataLine::separator(), Theme::Typography::body(), Theme::metadataText());
    if (const auto badge = line.badgeText()) {
        pieces << Piece{Piece::Kind::badge, *badge, badgeFont(), Theme::mergedAccent(), badgeWidth(*badge), false, 0};
        pieces << separator;
    }
    if (line.extra) {
        pieces << textPiece(*line.extra, Theme::Typography::caption(), Theme::metadataText());
        pieces << separator;
    }
    if (line.sourceApp) {
        // Icon, name and title follow each other without dots, with only the normal spacing
        // between them.
        if (hasIcon)
            pieces << Piece{Piece::Kind::icon, {}, {}, {}, MetadataLineView::iconSide, false, 0};
        Piece name = textPiece(*line.sourceApp, Theme::font(11, QFont::DemiBold),
                               emphasized ? Theme::inlineCodeText() : Theme::metadataText());
        name.elidable = true;
        name.elidePriority = 1;
        pieces << name;
        if (const auto title = line.windowTitleText()) {
            Piece titlePiece = textPiece(*title, Theme::font(11), Theme::metadataText());
            titlePiece.elidable = true;
            titlePiece.elidePriority = 0;
            pieces << titlePiece;
        }
        pieces << separator;
    }
    pieces << textPiece(line.age, Theme::Typography::metadata(), Theme::metadataText());
    return pieces;
}

qreal totalWidth(const QList<Piece>& pieces)
{
    qreal total = 0;
    for (const Piece& piece : pieces)
        total += piece.width;
    // Spacing goes between pieces only: widths 10, 20 and 30 give 60 + 2 * 4 = 68. The lower bound
    // of 0 keeps an empty list from yielding a negative width.
    return total + MetadataLineView::spacing * std::max<qsizetype>(0, pieces.size() - 1);
}

// Narrows the elidable pieces, title first, until the line fits.
void fit(QList<Piece>& pieces, qreal width)
{
    for (int priority = 0; priority <= 1; ++priority) {
        // Measured afresh in each round, so the name gives up only what the title could not. For a
        // line of 300 in a width of 250, a title 80 wide gets a target of 30. Badge, extra fact,
        // icon, dots and age keep their full width.
        const qreal excess = totalWidth(pieces) - width;
        if (excess <= 0)
            return;
        for (Piece& piece : pieces) {
            if (!piece.elidable || piece.elidePriority != priority)
                continue;
            const qreal target = std::max<qreal>(0, piece.width - excess);
            piece.text = QFontMetricsF(piece.font).elidedText(piece.text, Qt::ElideRight, target);
            // The shortened text rarely fills its target exactly, so its real width is taken;
            // otherwise the next piece would be drawn after a gap.
            piece.width = QFontMetricsF(piece.font).horizontalAdvance(piece.text);
        }
    }
}

} // namespace

MetadataLineView::MetadataLineView(QWidget* parent)
    : QWidget(parent)
{
    // Clicks and hovers go to the widget underneath, so the line does not block the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MetadataLineView::setLine(const MetadataLine& line, const std::optional<QPixmap>& appIcon)
{
    m_line = line;
    // An icon is kept only with an application name, so a merged item has none even if the caller
    // passes one.
    m_icon = line.sourceApp ? appIcon : std::nullopt;
    // The size hint depends on the line's texts, icon and badge, so the layout must ask for it
    // again.
    updateGeometry();
    update();
}

void MetadataLineView::setEmphasized(bool emphasized)
{
    if (emphasized == m_emphasized)
        return;
    m_emphasized = emphasized;
    // Emphasis changes only the name's colour, not its font, so the size stays valid and a repaint
    // is enough.
    update();
}

QSize MetadataLineView::sizeHint() const
{
    const qreal textHeight = QFontMetricsF(Theme::Typography::body()).height();
    qreal height = std::max<qreal>(textHeight, iconSide);
    if (m_line.mergedCount)
        height = std::max(height, badgeHeight());
    // Rounded up, so that a fractional width does not make fit() shorten a line that was given its
    // full hint.
    return {int(std::ceil(totalWidth(piecesOf(m_line, m_icon.has_value(), m_emphasized)))), int(std::ceil(height))};
}

QSize MetadataLineView::minimumSizeHint() const
{
    // A minimum width of 0 lets the layout make the line narrower than its hint; fit() then takes
    // up the difference.
    return {0, sizeHint().height()};
}

void MetadataLineView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QList<Piece> pieces = piecesOf(m_line, m_icon.has_value(), m_emphasized);
    fit(pieces, width());

    const qreal midY = height() / 2.0;
    qreal x = 0;
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
        case Piece::Kind::badge: {
            const qreal h = badgeHeight();
            const QRectF capsule(x, midY - h / 2, piece.width, h);
            QPainterPath path;
            // A radius of half the height turns the short sides into half circles.
            path.addRoundedRect(capsule, h / 2, h / 2);
            painter.fillPath(path, Theme::mergedBadgeBackground());
            const qreal symbol = badgeSymbolPixels();
            // Rendered for the screen's pixel ratio, so the pixmap can have more pixels than its
            // logical size. Drawing its whole rect into a target of logical size keeps it sharp.
            const QPixmap link = SymbolIcons::pixmap(QStringLiteral("link"), QSize(int(symbol), int(symbol)),
                                                     piece.color, painter.device()->devicePixelRatioF());
            painter.drawPixmap(QRectF(x + 6, midY - symbol / 2, symbol, symbol), link, QRectF(link.rect()));
            painter.setFont(piece.font);
            painter.setPen(piece.color);
            painter.drawText(QRectF(x + 6 + symbol + 3, capsule.top(), piece.width, h),
                             Qt::AlignLeft | Qt::AlignVCenter, piece.text);
            break;
        }
        case Piece::Kind::icon:
            // Dereferencing is valid because piecesOf() adds an icon piece only when m_icon has a
            // value.
            painter.drawPixmap(QRectF(x, midY - iconSide / 2.0, iconSide, iconSide), *m_icon,
                               QRectF(m_icon->rect()));
            break;
        case Piece::Kind::text:
            painter.setFont(piece.font);
            painter.setPen(piece.color);
            // The extra pixel keeps rounding from cutting the last glyph.
            painter.drawText(QRectF(x, 0, piece.width + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, piece.text);
            break;
        }
        x += piece.width + spacing;
    }
}

} // namespace quorvane

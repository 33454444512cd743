/*
 * Draws one search result as a row: a type tile, a column with an optional label chip above the
 * preview text, and a board chip on the right. The constructor fills the row once from the result,
 * and later changes touch just the hover and highlight flags. Those two flags feed paintEvent,
 * which paints the background that the child widgets sit on. The tile and chips let mouse events
 * through, so a press on them reaches the row, whose release handler emits clicked().
 */
#include "boards/ui/BoardItemResultRow.h"

#include "boards/ui/BoardRowAccessibility.h"

#include "ui/ElidedLabel.h"
#include "ui/LabelChip.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace quorvane {

namespace {

// The type's symbol on a small rounded tile.
class TypeTile : public QWidget {
public:
    TypeTile(const QString& symbol, QWidget* parent) : QWidget(parent), m_symbol(symbol)
    {
        // The 11 pixel symbol is drawn at 4.5 because (20 - 11) / 2 = 4.5 centres it. A change of
        // tile size needs a new offset in paintEvent.
        setFixedSize(20, 20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::glassBadgeFill());
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
        painter.drawPixmap(QPointF(4.5, 4.5), SymbolIcons::pixmap(m_symbol, QSize(11, 11), Theme::metadataText(),
                                                                  devicePixelRatioF()));
    }

private:
    QString m_symbol;
};

// The item's own label: a tag on an accent-tinted capsule.
class LabelChip : public QWidget {
public:
    LabelChip(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("labelChip"));
        setAccessibleName(text);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(Theme::font(10, QFont::DemiBold));
        // The width adds up what paintEvent lays out: 6 inset, 8 symbol and 4 gap put the text at
        // 18, then 6 inset on the right and 1 spare. A text 40 wide gives 65, and paintEvent then
        // leaves it 65 - 24 = 41, so it is not elided. Keep the two in step.
        return {6 + 8 + 4 + metrics.horizontalAdvance(m_text) + 6 + 1, metrics.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn in by half of the 0.5 wide pen, so that the outline is not cut off at the widget's
        // edge.
        const QRectF frame = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        const qreal radius = frame.height() / 2;
        painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.35), 0.5));
        painter.setBrush(Theme::withOpacity(Theme::accent(), 0.15));
        painter.drawRoundedRect(frame, radius, radius);
        painter.drawPixmap(QPointF(6, (height() - 8) / 2.0),
                           SymbolIcons::pixmap(QStringLiteral("tag.fill"), QSize(8, 8), Theme::accent(), devicePixelRatioF()));
        painter.setFont(Theme::font(10, QFont::DemiBold));
        painter.setPen(Theme::accent());
        const QRectF textRect(18, 0, width() - 24, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(m_text, Qt::ElideRight, int(textRect.width())));
    }

private:
    QString m_text;
};

// The board's colour dot and name on a faint capsule, at most 160 wide.
class BoardChip : public QWidget {
public:
    BoardChip(const Board& board, QWidget* parent)
        : QWidget(parent)
        , m_name(board.name)
        , m_color(board.accentColor ? accentColorValue(*board.accentColor) : Theme::accent())
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("boardChip"));
        setAccessibleName(board.name);
        setMaximumWidth(160);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(Theme::font(11, QFont::Medium));
        // The text starts at 8 + 8 + 5 = 21 and keeps 8 free on the right, the 29 that paintEvent
        // takes off. A name 200 wide would need 230, is held to 160, and is elided into the 131
        // that remain.
        return {std::min(160, 8 + 8 + 5 + metrics.horizontalAdvance(m_name) + 8 + 1), metrics.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(Theme::glassBadgeFill(), 0.6));
        painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(8, (height() - 8) / 2.0, 8, 8));
        painter.setFont(Theme::font(11, QFont::Medium));
        painter.setPen(Theme::subtleText());
        const QRectF textRect(21, 0, width() - 29, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(m_name, Qt::ElideRight, int(textRect.width())));
    }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

// The switch has no default. Text leaves it by break and shares the last return with a value
// outside the listed types, so there is a symbol in either case.
QString BoardItemResultRow::typeSymbol(BoardItemType type)
{
    switch (type) {
    case BoardItemType::image:
        return QStringLiteral("photo");
    case BoardItemType::file:
        return QStringLiteral("doc");
    case BoardItemType::video:
        return QStringLiteral("play.rectangle");
    case BoardItemType::text:
        break;
    }
    return QStringLiteral("text.alignleft");
}

BoardItemResultRow::BoardItemResultRow(const BoardsTabRules::ItemResult& result, QWidget* parent)
    : QWidget(parent), m_result(result)
{
    installBoardsTabRowAccessibility();
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The same preview serves as the accessible name and as the visible text, so a screen reader
    // reads what the row shows.
    const QString preview = BoardsTabRules::itemPreview(result.item);
    setToolTip(QStringLiteral("Open \u201C") + result.board.name + QStringLiteral("\u201D and jump to this item"));
    setAccessibleName(preview);
    setAccessibleDescription(toolTip());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(10);
    row->addWidget(new TypeTile(typeSymbol(result.item.type), this));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    // A label that is set but empty counts as no label. Without the second test an empty capsule
    // holding just the tag would appear.
    if (result.item.customLabel && !result.item.customLabel->isEmpty())
        column->addWidget(new LabelChip(*result.item.customLabel, this), 0, Qt::AlignLeft);
    auto* text = new ElidedLabel(preview, Theme::font(12, QFont::Medium), Theme::primaryText(), this);
    text->setObjectName(QStringLiteral("itemPreview"));
    column->addWidget(text);
    // The stretch of 1 gives spare width to the column, which keeps the board chip at the right
    // edge.
    row->addLayout(column, 1);
    row->addSpacing(6);
    row->addWidget(new BoardChip(result.board, this), 0, Qt::AlignRight | Qt::AlignVCenter);
}

void BoardItemResultRow::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void BoardItemResultRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void BoardItemResultRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void BoardItemResultRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The click counts on release, and just inside the row: pressing, dragging off and letting go
    // does nothing. Other buttons go on to QWidget.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void BoardItemResultRow::paintEvent(QPaintEvent*)
{
    // A row neither hovered nor highlighted paints nothing, so what lies behind it shows through.
    if (!m_hovering && !m_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Highlight wins over hover when both are set.
    painter.setBrush(m_highlighted ? Theme::glassRowSelected() : Theme::glassRowHover());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace quorvane

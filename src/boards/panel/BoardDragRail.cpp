/*
 * Builds the rail of target boards that slides in over the panel while items are dragged. The drag
 * mode holds the state: its signals start and end the rail's stay, renew the cards, and switch the
 * banner, hint and cards between moving and copying. A drop on a card goes straight back to the
 * mode, while the rail itself refuses drops.
 */
#include "boards/panel/BoardDragRail.h"

#include "boards/BoardDragMode.h"
#include "boards/BoardMoveRules.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// The accent capsule at the top of the rail: what a drop does.
class RailBanner : public QWidget {
public:
    explicit RailBanner(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(28);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Sets the accessible name along with the flag, so a screen reader hears the same words that
    // are painted.
    void setCopy(bool copy)
    {
        m_copy = copy;
        setAccessibleName(BoardMoveRules::bannerText(copy));
        update();
    }
    bool isCopy() const { return m_copy; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent());
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const QString symbol =
            m_copy ? QStringLiteral("plus.square.on.square.fill") : QStringLiteral("arrow.right.square.fill");
        const QString text = BoardMoveRules::bannerText(m_copy);
        const QFont font = Theme::font(12, QFont::Bold);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
        // Symbol, gap and text are centred as one block; the 19 added to the text's position below
        // is this same 13 + 6, so the two change together.
        const qreal total = 13 + 6 + textWidth;
        const qreal left = (width() - total) / 2;
        painter.drawPixmap(QPointF(left, (height() - 13) / 2.0),
                           SymbolIcons::pixmap(symbol, QSize(13, 13), Qt::white, devicePixelRatioF()));
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawText(QRectF(left + 19, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

private:
    bool m_copy = false;
};

} // namespace

BoardDragRail::BoardDragRail(BoardDragMode& mode, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("boardDragRail"));
    setAccessibleName(QStringLiteral("Move or copy to another board"));
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 12, 10, 12);
    column->setSpacing(8);
    m_banner = new RailBanner(this);
    column->addWidget(m_banner);
    m_hint = new QLabel(BoardMoveRules::copyHint(), this);
    m_hint->setFont(Theme::font(10));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setContentsMargins(0, 0, 0, 4);
    column->addWidget(m_hint);
    m_empty = new QLabel(BoardMoveRules::emptyRailText(), this);
    m_empty->setFont(Theme::font(11));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(8, 12, 8, 12);
    column->addWidget(m_empty);
    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setSpacing(8);
    m_cardColumn->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_cardColumn);
    column->addStretch(1);

    connect(&m_mode, &BoardDragMode::draggingChanged, this, &BoardDragRail::follow);
    connect(&m_mode, &BoardDragMode::copyHeldChanged, this, &BoardDragRail::refreshLook);
    // Target changes outside a drag are passed over, because follow() rebuilds the cards whenever
    // a drag begins.
    connect(&m_mode, &BoardDragMode::railTargetsChanged, this, [this] {
        if (m_mode.isDraggingItems())
            rebuildCards();
    });
    hide();
}

QRect BoardDragRail::placement(const QSize& panel)
{
    // Measures from the panel's right edge; a panel shorter than its two vertical insets gives a
    // height of 0 rather than a negative one.
    return {panel.width() - edgeInset - railWidth, verticalInset, railWidth,
            std::max(0, panel.height() - 2 * verticalInset)};
}

QString BoardDragRail::bannerText() const { return BoardMoveRules::bannerText(m_mode.isCopyHeld()); }

// Answers from the copy state and not from the label's visibility, since refreshLook() only makes
// the text transparent.
bool BoardDragRail::isHintShown() const { return !m_mode.isCopyHeld(); }

void BoardDragRail::follow(bool dragging)
{
    // It slides in from the panel's trailing edge, and out to it fading.
    if (!dragging) {
        // The cards are left in place so that they slide out with the rail; the next drag replaces
        // them.
        Transition::hide(this, 150, Transition::Exit::toTrailing);
        return;
    }
    // Cards, look and geometry are settled before the entrance starts, so the rail slides in
    // already complete and fitted to the panel's present size.
    rebuildCards();
    refreshLook();
    if (parentWidget())
        setGeometry(placement(parentWidget()->size()));
    Transition::show(this, 180, Transition::Entrance::fromTrailing);
    // Brings the rail above its siblings, including those added since the last drag.
    raise();
}

void BoardDragRail::rebuildCards()
{
    // Deleting a card also takes it out of the layout; the list is cleared right after so that
    // refreshLook() cannot reach a deleted card.
    qDeleteAll(m_cards);
    m_cards.clear();
    const QList<Board> targets = m_mode.railTargets();
    m_empty->setVisible(targets.isEmpty());
    // The drop callback holds the mode itself and not the rail, so the mode has to outlive the
    // cards.
    BoardDragMode* mode = &m_mode;
    for (const Board& board : targets) {
        // Each card is given the current copy state here, because a rebuild caused by changed
        // targets is not followed by refreshLook().
        auto* card = new TargetBoardCard(board, m_mode.isCopyHeld(),
                                         [mode](const Board& target, Qt::KeyboardModifiers modifiers) {
                                             return mode->dropOnBoard(target, modifiers);
                                         },
                                         this);
        m_cardColumn->addWidget(card);
        m_cards.append(card);
    }
}

void BoardDragRail::refreshLook()
{
    const bool copy = m_mode.isCopyHeld();
    // The cast relies on the constructor making m_banner a RailBanner; another widget type there
    // would break it.
    static_cast<RailBanner*>(m_banner)->setCopy(copy);
    // The hint keeps its place while hidden.
    QPalette palette = m_hint->palette();
    // Transparent text keeps the label's height in the layout, so the cards do not jump under the
    // pointer when copying is switched on or off in mid-drag.
    palette.setColor(QPalette::WindowText, copy ? Qt::transparent : Theme::metadataText());
    m_hint->setPalette(palette);
    QPalette emptyPalette = m_empty->palette();
    emptyPalette.setColor(QPalette::WindowText, Theme::metadataText());
    m_empty->setPalette(emptyPalette);
    for (TargetBoardCard* card : std::as_const(m_cards))
        card->setCopyHeld(copy);
}

void BoardDragRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 is half the pen's width of 2, so the border is not cut off at the widget's
    // edge.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(frame, 14, 14);
    painter.fillPath(shape, Theme::surfaceElevated());
    painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.85), 2));
    painter.drawPath(shape);
}

// The rail's own background takes the items' drag, so the panel behind
// it does not offer to import them; only the cards accept the drop.
void BoardDragRail::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt gives a source only for drags begun in this application, so files dragged in from
    // elsewhere are ignored here and can go on to the parent.
    if (event->source())
        event->accept();
    else
        event->ignore();
}

// Entering was accepted but moving is refused for the rail's whole area, so bare background does
// not count as a place to drop.
void BoardDragRail::dragMoveEvent(QDragMoveEvent* event) { event->ignore(rect()); }

void BoardDragRail::dropEvent(QDropEvent* event) { event->ignore(); }

} // namespace quorvane

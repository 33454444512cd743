/*
 * Draws the paste-queue card and keeps it in step with a PasteQueue. Queue signals and reload()
 * both lead into take(), which copies the items, position and failed steps into the view, rebuilds
 * the rows when the list itself changed and then restates each row. Painting, titles and scrolling
 * work from that copy and not from the live queue, so they stay valid after the queue has emptied
 * itself. The header and the done row are painted straight onto the card, while the cancel button
 * and the list are child widgets placed on resize and hidden in the done state.
 */
#include "app/QueueBadgeView.h"

#include "ui/CheckDisc.h"
#include "ui/GlassCard.h"
#include "ui/GlassSeparator.h"
#include "app/PasteQueue.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/TimingCurves.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr int headerPaddingX = 14;
constexpr int headerSymbolSide = 16;
constexpr int spacing = 10;
constexpr int cancelSide = 26;
constexpr int cancelSymbolSide = 9;
constexpr int separatorInset = 10;
// These two are repeated as plain numbers in QueueBadgeView::doneHeight (14 + 26 + 14), which
// sizes the window for the done row. Change both places together.
constexpr int doneRowPadding = 14;
constexpr int doneMarkSide = 26;

QFont titleFont() { return Theme::font(14, QFont::DemiBold); }

// The header's cancel button: an "x" on a small filled circle with a faint
// edge. It never takes focus, so a click leaves the keyboard where it was.
class CancelButton : public QAbstractButton {
public:
    explicit CancelButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(cancelSide, cancelSide);
        setCursor(Qt::ArrowCursor);
        // The button has no text, only a painted cross, so a screen reader has nothing else to
        // read out.
        setAccessibleName(QStringLiteral("Cancel Queue"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::glassBadgeFill());
        painter.drawEllipse(circle);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.10)), 0.5));
        // Inset by half the pen's 0.5 width, so the whole stroke falls inside the widget and is
        // not cut off at its edges.
        painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
        const QPixmap cross = SymbolIcons::pixmap(QStringLiteral("xmark"), QSize(cancelSymbolSide, cancelSymbolSide),
                                                  Theme::metadataText(), devicePixelRatioF());
        painter.drawPixmap(QPointF(circle.center().x() - cancelSymbolSide / 2.0,
                                   circle.center().y() - cancelSymbolSide / 2.0),
                           cross);
    }
};

// Equal means the same ids in the same order; lists of different length differ. An item whose
// content changed under the same id counts as the same, so its row is kept.
bool sameItems(const QList<ClipboardItem>& a, const QList<ClipboardItem>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ClipboardItem& x, const ClipboardItem& y) { return x.id == y.id; });
}

} // namespace

QueueBadgeView::QueueBadgeView(PasteQueue& queue, QWidget* parent)
    : QWidget(parent)
    , m_queue(queue)
    , m_cancel(new CancelButton(this))
    , m_list(new QScrollArea(this))
    , m_rowsHost(new QWidget)
{
    setFocusPolicy(Qt::NoFocus);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });

    auto* rowsLayout = new QVBoxLayout(m_rowsHost);
    rowsLayout->setContentsMargins(4, 6, 4, 6);
    rowsLayout->setSpacing(2);
    rowsLayout->setAlignment(Qt::AlignTop);

    // The card shows through the list.
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setWidgetResizable(true);
    m_list->setWidget(m_rowsHost);
    m_list->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns this property on for the widget it is given.
    m_rowsHost->setAutoFillBackground(false);
    m_list->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 7px; margin: 2px 2px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(142, 142, 147, 0.5); border-radius: 2px; min-height: 20px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));

    connect(&m_queue, &PasteQueue::currentIndexChanged, this, &QueueBadgeView::followQueue);
    connect(&m_queue, &PasteQueue::activeChanged, this, &QueueBadgeView::followQueue);
    // The last step's failure comes as the queue stops and empties itself:
    // taken on its own, so the done row can tell it.
    connect(&m_queue, &PasteQueue::stepFailed, this,
            [this] { take(m_items, m_currentIndex, m_queue.failedSteps()); });
    // Comes last because building the rows needs the layout installed on m_rowsHost above.
    reload();
}

QString QueueBadgeView::doneText(int failedCount)
{
    if (failedCount == 0)
        return QStringLiteral("Queue complete!");
    return failedCount == 1 ? QStringLiteral("Queue ended \u2014 1 item not pasted")
                            : QStringLiteral("Queue ended \u2014 %1 items not pasted").arg(failedCount);
}

// currentIndex counts from zero: index 1 of 5 items reads "Queue 2/5".
QString QueueBadgeView::title(int currentIndex, int count)
{
    return QStringLiteral("Queue %1/%2").arg(currentIndex + 1).arg(count);
}

void QueueBadgeView::setShowDone(bool showDone)
{
    if (showDone == m_showDone)
        return;
    m_showDone = showDone;
    // The done row is painted on the card itself, so the children that would cover it are hidden.
    m_cancel->setVisible(!showDone);
    m_list->setVisible(!showDone);
    tellTitle();
    update();
}

void QueueBadgeView::tellTitle()
{
    // What the card says on top, for a screen reader: the progress, or
    // that the queue is done.
    const QString name = m_showDone ? shownDoneText() : title();
    // Runs on every take(), so an unchanged name is not set, and possibly announced, again.
    if (accessibleName() != name)
        setAccessibleName(name);
}

// Unlike followQueue(), this also takes an empty queue, which clears the rows.
void QueueBadgeView::reload(bool animated)
{
    take(m_queue.items(), m_queue.currentIndex(), m_queue.failedSteps());
    scrollToCurrent(animated);
}

void QueueBadgeView::followQueue()
{
    // A stopped queue has no items left; returning here keeps the last rows, position and failures
    // on show.
    if (m_queue.items().isEmpty())
        return;
    const int before = m_currentIndex;
    take(m_queue.items(), m_queue.currentIndex(), m_queue.failedSteps());
    // The signals can also come without a move, and then the list stays where the user may have
    // scrolled it.
    if (m_currentIndex != before)
        scrollToCurrent(true);
}

void QueueBadgeView::take(const QList<ClipboardItem>& items, int currentIndex, const QList<int>& failed)
{
    // Compared before m_items is overwritten. The fields are then stored before rebuildRows(),
    // which reads m_items, and the states are set after it, so that new rows get theirs too.
    const bool rebuild = !sameItems(items, m_items);
    m_items = items;
    m_currentIndex = currentIndex;
    m_failed = failed;
    if (rebuild)
        rebuildRows();
    for (QueueBadgeRow* row : std::as_const(m_rows))
        row->setState(QueueBadgeRow::stateFor(row->index(), m_currentIndex, m_failed));
    tellTitle();
    update();
}

void QueueBadgeView::rebuildRows()
{
    // Deleting a row also takes it out of the layout. The new rows are appended in item order, so
    // m_rows.at(i) shows item i, which scrollToCurrent() relies on.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        auto* row = new QueueBadgeRow(m_items.at(i), i, m_rowsHost);
        m_rowsHost->layout()->addWidget(row);
        m_rows.append(row);
    }
}

void QueueBadgeView::scrollToCurrent(bool animated)
{
    // Once the list has laid out the rows it was just given.
    QMetaObject::invokeMethod(this, [this, animated] {
        // Checked when the queued call runs, not when it was made: the items and position may have
        // changed in between, and the newest ones are used.
        if (m_currentIndex < 0 || m_currentIndex >= m_rows.size())
            return;
        QScrollBar* bar = m_list->verticalScrollBar();
        // Puts the row's centre at half the viewport's height. With a viewport 300 high, a row
        // centred at 220 gives 70; one centred at 20 gives -130, which is clamped to the bar's
        // minimum.
        const int target = std::clamp(
            m_rows.at(m_currentIndex)->geometry().center().y() - m_list->viewport()->height() / 2,
            bar->minimum(), bar->maximum());
        // A scroll still running would go on writing its own values over the new target. m_scroll
        // clears itself once the finished animation is deleted.
        if (m_scroll)
            m_scroll->stop();
        if (!animated || m_scrollMs <= 0 || !isVisible()) {
            bar->setValue(target);
            return;
        }
        auto* scroll = new QPropertyAnimation(bar, "value", this);
        scroll->setStartValue(bar->value());
        scroll->setEndValue(target);
        scroll->setDuration(m_scrollMs);
        scroll->setEasingCurve(TimingCurves::easeInOut());
        m_scroll = scroll;
        scroll->start(QAbstractAnimation::DeleteWhenStopped);
    }, Qt::QueuedConnection);
}

void QueueBadgeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void QueueBadgeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Kept fixed for the whole drag. Pressed at (1500, 60) with the window at (1400, 20), the
    // offset is (100, 40); a pointer at (1510, 60) then puts the window at (1410, 20).
    m_dragOffset = event->globalPosition().toPoint() - window()->pos();
}

void QueueBadgeView::mouseMoveEvent(QMouseEvent* event)
{
    // Asks buttons(), the ones held down, since button() is always NoButton in a move event.
    if (!m_dragOffset || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    window()->move(event->globalPosition().toPoint() - *m_dragOffset);
}

void QueueBadgeView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button does not end the drag.
    if (event->button() == Qt::LeftButton)
        m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

void QueueBadgeView::placeChildren()
{
    m_cancel->move(width() - headerPaddingX - cancelSide, (headerHeight - cancelSide) / 2);
    // Starts one pixel below the header, leaving that line to the separator: a 300-pixel card
    // gives the list 253. The height stops at 0 when the card is shorter than its header.
    const QRect listFrame(0, headerHeight + 1, width(), std::max(0, height() - headerHeight - 1));
    m_list->setGeometry(listFrame);
    // Rows scrolled under the card's rounded corners stay inside them.
    const QPainterPath card = GlassCard::shape(QRectF(rect()).translated(-listFrame.topLeft()));
    // The mask is in the list's own coordinates, hence the outline shifted by the list's origin.
    // The geometry has to be set first, as rect() is read here.
    m_list->setMask(QRegion(card.toFillPolygon().toPolygon()) & QRegion(m_list->rect()));
}

void QueueBadgeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    GlassCard::paint(painter, rect());
    if (m_showDone)
        paintDoneRow(painter);
    else
        paintHeader(painter);
}

void QueueBadgeView::paintHeader(QPainter& painter)
{
    const QPixmap symbol =
        SymbolIcons::pixmap(QStringLiteral("text.line.first.and.arrowtriangle.forward"),
                            QSize(headerSymbolSide, headerSymbolSide), Theme::accent(), devicePixelRatioF());
    painter.drawPixmap(QPointF(headerPaddingX, (headerHeight - headerSymbolSide) / 2.0), symbol);

    const int titleLeft = headerPaddingX + headerSymbolSide + spacing;
    // Ends short of the cancel button, so it depends on placeChildren() having placed it. On a
    // 280-pixel card the button is at 240 and the title gets 240 - 10 - 40 = 190 pixels.
    const QRect titleRect(titleLeft, 0, m_cancel->x() - spacing - titleLeft, headerHeight);
    painter.setFont(titleFont());
    painter.setPen(Theme::primaryText());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title());

    GlassSeparator::paint(painter, separatorInset, headerHeight, width() - 2 * separatorInset);
}

void QueueBadgeView::paintDoneRow(QPainter& painter)
{
    // Centred, should the card be taller than the row.
    const int rowHeight = doneRowPadding + doneMarkSide + doneRowPadding;
    // 0 once the window has shrunk to doneHeight (54); in a card still 300 high, (300 - 54) / 2 =
    // 123.
    const int top = (height() - rowHeight) / 2;
    const QRectF mark(doneRowPadding, top + doneRowPadding, doneMarkSide, doneMarkSide);
    if (m_failed.isEmpty())
        CheckDisc::paint(painter, mark);
    else
        QueueBadgeRow::paintFailedMark(painter, mark);

    const int textLeft = doneRowPadding + doneMarkSide + spacing;
    painter.setFont(titleFont());
    painter.setPen(Theme::primaryText());
    painter.drawText(QRect(textLeft, top, width() - doneRowPadding - textLeft, rowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, shownDoneText());
}

} // namespace quorvane

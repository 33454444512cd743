/*
 * Shows a board's items as a list in which only the lines near the visible part exist as widgets,
 * inside a box kept as tall as the whole list. Being shown finds the surrounding scroll area and
 * starts watching the widgets up to its viewport; from then on shows, moves and width changes lead
 * to layoutLines(). Its passes measure the lines in reach, store their heights in m_places, drop
 * the other lines and correct the scroll position. m_places counts in list coordinates and
 * TallListScale converts between those and the box, so the two must not be mixed.
 */
#include "boards/ui/BoardItemLines.h"

#include "boards/ui/BoardsTabRules.h"
#include "boards/ui/TallListScale.h"
#include "ui/ElidedLabel.h"
#include "ui/LineClampedLabel.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace quorvane {

namespace {

// Around the lines, as the tab lays out its rows.
constexpr int leftMargin = 24;
// viewTop leaves this margin out and the lines' geometry adds it back, so both have to use the
// same value.
constexpr int topMargin = 2;
constexpr int bottomMargin = 8;
// Given to m_places and also added by hand in layoutLinesOnce(); with two different values the
// loop there would drift from topOf().
constexpr int lineSpacing = 2;

QString typeSymbol(BoardItemType type)
{
    // Without a default label, compilers can warn when a new type has no case here.
    switch (type) {
    case BoardItemType::image:
        return QStringLiteral("photo");
    case BoardItemType::file:
        return QStringLiteral("doc");
    case BoardItemType::video:
        return QStringLiteral("video.fill");
    case BoardItemType::text:
        break;
    }
    return QStringLiteral("text.alignleft");
}

// A one-line text item's line, before any line is measured.
int firstEstimate()
{
    // The 6 is the line's own top and bottom margin, 3 each.
    return QFontMetrics(Theme::font(11)).height() + 6;
}

} // namespace

// The item is read here and not kept, so a line never follows later changes to it. The index
// counts from 0 and is shown from 1.
BoardItemLine::BoardItemLine(const BoardItem& item, int index, QWidget* parent) : QWidget(parent), m_index(index)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(10, 3, 10, 3);
    line->setSpacing(8);
    auto* number = new ElidedLabel(QString::number(index + 1), Theme::font(10, QFont::Bold), Theme::metadataText(), this);
    number->setFixedWidth(18);
    number->setContentsMargins(0, 1, 0, 0);
    number->setLayoutDirection(Qt::RightToLeft); // right-aligned in its column
    line->addWidget(number, 0, Qt::AlignTop);
    if (item.type == BoardItemType::text) {
        auto* text = new LineClampedLabel(Theme::font(11), ColorRole::subtleText, 2, this);
        text->setText(item.content);
        line->addWidget(text, 1, Qt::AlignTop);
        setAccessibleName(QStringLiteral("%1. %2").arg(index + 1).arg(BoardsTabRules::itemPreview(item)));
    } else {
        line->addWidget(new SymbolView(typeSymbol(item.type), Theme::accent(), 10, 0, this));
        line->addWidget(new ElidedLabel(item.label, Theme::font(11, QFont::Medium), Theme::subtleText(), this));
        const QString preview = item.preview();
        line->addWidget(new ElidedLabel(preview, Theme::font(10), Theme::metadataText(), this));
        line->addStretch(1);
        setAccessibleName(QStringLiteral("%1. %2").arg(index + 1).arg(item.label));
        setAccessibleDescription(preview);
    }
}

BoardItemLines::BoardItemLines(QList<BoardItem> items, QWidget* parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_places(lineSpacing, firstEstimate())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Items"));
    // Every item is listed, so layoutLinesOnce() can use one number both as position and as item
    // index.
    m_places.reset(int(m_items.size()), {});
    // Rests on estimates alone, as no line exists yet; it gives the surrounding layout a height to
    // work with before the first show.
    setFixedHeight(topMargin + int(TallListScale(m_places.totalHeight(), 0).boxHeight()) + bottomMargin);
}

void BoardItemLines::watchView()
{
    if (m_area)
        return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        // The viewport test passes over a scroll area that holds this list outside its scrolled
        // content.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && area->viewport()->isAncestorOf(this)) {
            m_area = area;
            break;
        }
    }
    // With no scroll area around it, the list keeps its estimated height and makes no lines.
    if (!m_area)
        return;
    // Whatever moves or resizes between here and the view: a scroll moves
    // the area's content, a row above that grows moves this one's.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        if (w == m_area->viewport())
            break;
    }
}

void BoardItemLines::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchView();
    layoutLines();
}

void BoardItemLines::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Height changes come from layoutLinesOnce() itself, and only the width affects how text
    // wraps.
    if (event->size().width() != event->oldSize().width())
        layoutLines();
}

void BoardItemLines::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    layoutLines();
}

bool BoardItemLines::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible())
        layoutLines();
    return QWidget::eventFilter(watched, event);
}

int BoardItemLines::lineHeight(BoardItemLine* line, int width) const
{
    // At width 0 there is nothing to wrap to, so the size hint serves instead.
    const int wanted = line->hasHeightForWidth() && width > 0 ? line->heightForWidth(width) : line->sizeHint().height();
    return std::max({wanted, line->minimumSizeHint().height()});
}

void BoardItemLines::layoutLines()
{
    // Setting the height or the scroll bar during a pass can come back here through the move and
    // resize handlers. Such a call only leaves a flag, so m_lines is never changed while a pass
    // walks it.
    if (m_laying) {
        // Asked again from within (the tab's layout moved this list):
        // done once this pass ends.
        m_layoutAgain = true;
        return;
    }
    if (!isVisible() || !m_area)
        return;
    // The limit keeps a layout that answers each pass with another move from looping forever.
    for (int pass = 0; pass < 3; ++pass) {
        m_laying = true;
        m_layoutAgain = false;
        layoutLinesOnce();
        m_laying = false;
        if (!m_layoutAgain)
            break;
    }
}

void BoardItemLines::layoutLinesOnce()
{
    const int width = std::max(0, this->width() - leftMargin);
    // The initial -1 can't equal a width clamped to 0 or more, so the first pass always records
    // its width.
    if (width != m_measuredWidth) {
        // Only the lines that were ever in reach were measured.
        for (const int k : std::as_const(m_measured))
            m_places.setMeasured(k, -1);
        m_measured.clear();
        m_measuredWidth = width;
    }
    // With the list's top 300 above the viewport's, mapTo() gives -300 and viewTop is 300 - 2 =
    // 298. It is negative while the list starts further down in the view.
    QWidget* viewport = m_area->viewport();
    // The view in the lines' own coordinates (0: the first line's top).
    const int viewTop = -mapTo(viewport, QPoint()).y() - topMargin;
    const int viewHeight = viewport->height();
    const int reach = std::max(viewHeight, TallListScale::minimumReach);

    // The first line in view keeps its place on screen while lines above
    // it get their real heights.
    std::optional<int> anchor;
    // The map is ordered by index, so the first match is the topmost line; its geometry is still
    // that of the last pass.
    for (BoardItemLine* line : std::as_const(m_lines)) {
        if (line->geometry().bottom() - topMargin >= viewTop) {
            anchor = line->index();
            break;
        }
    }
    const qint64 anchorTop = anchor ? m_places.topOf(*anchor) : 0;

    // Lines made in reach get measured, which moves the reach's end: a few
    // rounds settle it.
    const int count = m_places.shownCount();
    // An empty range, which stays when the list is out of reach and makes the removal below drop
    // every line.
    int first = 0;
    int last = -1;
    const bool inReach = count > 0 && viewTop + viewHeight + reach >= 0
                         && viewTop - reach <= TallListScale(m_places.totalHeight(), viewHeight).boxHeight();
    for (int round = 0; inReach && round < 4; ++round) {
        const TallListScale scale(m_places.totalHeight(), viewHeight);
        // The reach is applied after the conversion, so it counts in real line heights.
        const qint64 listTop = scale.listYAt(viewTop) - reach;
        const qint64 listBottom = scale.listYAt(viewTop) + viewHeight + reach;
        first = m_places.positionAt(std::max<qint64>(0, listTop));
        last = first - 1;
        qint64 y = m_places.topOf(first);
        // A line that only starts within the range counts too. With heights of 20, a start at 0
        // and listBottom 50, lines begin at 0, 22 and 44; the next would begin at 66, so last is
        // 2.
        for (int k = first; k < count && y <= listBottom; ++k) {
            last = k;
            y += m_places.heightOf(k) + lineSpacing;
        }
        bool measured = false;
        for (int k = first; k <= last; ++k) {
            BoardItemLine* line = m_lines.value(k);
            if (!line) {
                line = new BoardItemLine(m_items.at(k), k, this);
                m_lines.insert(k, line);
            }
            const int height = lineHeight(line, width);
            if (m_places.measured(k) != height) {
                m_places.setMeasured(k, height);
                // A line whose height changes twice at one width is listed twice, which does no
                // harm: forgetting it again changes nothing.
                m_measured.push_back(k);
                measured = true;
            }
        }
        // No new height means the range was computed from heights that still hold.
        if (!measured)
            break;
    }

    // Lines out of reach go.
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (it.key() >= first && it.key() <= last) {
            ++it;
            continue;
        }
        // Hidden at once, but deleted only later, because this may run inside an event still being
        // delivered.
        it.value()->hide();
        it.value()->deleteLater();
        it = m_lines.erase(it);
    }

    // The list keeps its whole height; the lines there are stand in their
    // places.
    const TallListScale scale(m_places.totalHeight(), viewHeight);
    const int height = topMargin + scale.boxHeight() + bottomMargin;
    const bool resized = height != this->height();
    if (resized)
        setFixedHeight(height);
    for (BoardItemLine* line : std::as_const(m_lines)) {
        const int k = line->index();
        line->setGeometry(leftMargin, topMargin + scale.boxTopOf(m_places.topOf(k), viewTop), width,
                          m_places.heightOf(k));
        line->show();
    }
    // If two lines above the anchor each turn out 15 taller than estimated, moved is 30 and the
    // view scrolls down by 30. When the list's top is still in view there is nothing to hold,
    // hence the viewTop test.
    const qint64 moved = anchor ? m_places.topOf(*anchor) - anchorTop : 0;
    if (moved != 0 && viewTop > 0) {
        // A scroll bar clamps its value to its range, so the range must grow first or the
        // correction is cut short.
        if (resized)
            settleLayout();
        QScrollBar* bar = m_area->verticalScrollBar();
        bar->setValue(bar->value() + int(moved));
    }
}

void BoardItemLines::settleLayout()
{
    // Works from the innermost layout outwards, then sends the request directly instead of posting
    // it, so the scroll area has updated its range on return.
    for (QWidget* w = parentWidget(); w && w != m_area->viewport(); w = w->parentWidget())
        if (QLayout* layout = w->layout())
            layout->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_area, &request);
}

} // namespace quorvane

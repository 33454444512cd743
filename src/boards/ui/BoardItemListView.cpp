#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardRowsBox.h"
#include "boards/ui/TallListScale.h"

#include "boards/BoardSession.h"
#include "boards/BoardItemFilter.h"
#include "boards/BoardPanelState.h"
#include "boards/BoardRowText.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "boards/panel/BoardAddButton.h"
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/BoardItemRow.h"
#include "platform/UserDefaults.h"
#include "ui/AppNotifications.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/Transition.h"
#include "ui/WatchedPasteLineEdit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quorvane {

namespace {

// A rounded box in a fill with an inner hairline, behind the search field
// and the tip.
class RoundedBox : public QWidget {
public:
    RoundedBox(std::function<QColor()> fill, std::function<QColor()> stroke, qreal strokeWidth, QWidget* parent)
        : QWidget(parent)
        , m_fill(std::move(fill))
        , m_stroke(std::move(stroke))
        , m_strokeWidth(strokeWidth)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal inset = m_strokeWidth / 2;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
        painter.fillPath(path, m_fill());
        painter.setPen(QPen(m_stroke(), m_strokeWidth));
        painter.drawPath(path);
    }

private:
    std::function<QColor()> m_fill;
    std::function<QColor()> m_stroke;
    qreal m_strokeWidth;
};

constexpr int rowSpacing = 2;
// Before any row was measured: a one-line text row.
constexpr int estimatedRowHeight = 44;
// An opening list makes the rows in view alone, and reaches out to
// TallListScale::minimumReach once its first frame is on screen.

} // namespace

BoardItemListView::BoardItemListView(BoardPanelState& state, UserDefaults& defaults, BoardAssetThumbnail& thumbnails,
                                     QWidget* parent)
    : QScrollArea(parent)
    , m_state(state)
    , m_defaults(defaults)
    , m_thumbnails(thumbnails)
    , m_places(rowSpacing)
{
    setObjectName(QStringLiteral("boardItemList"));
    setAccessibleName(QStringLiteral("Board items"));
    // The keys belong to the rows and fields in it: a click on the list's
    // background or on a control that takes no focus (the search's clear
    // button) leaves the keyboard where it is, in the search field.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);

    m_hint = makeHint();
    column->addWidget(m_hint);
    column->addSpacing(0);
    m_searchBar = makeSearchBar();
    column->addWidget(m_searchBar);

    m_rowsBox = new BoardRowsBox({[this] { layoutRows(); }, [this] { reachOutAfterFirstFrame(); }, [this] { return m_rows; }},
                                 m_content);
    m_rowsBox->setFixedHeight(0);
    column->addWidget(m_rowsBox);

    m_noMatch = new QLabel(m_content);
    m_noMatch->setObjectName(QStringLiteral("noMatchLine"));
    m_noMatch->setFont(Theme::font(12));
    m_noMatch->setContentsMargins(10, 18, 10, 18);
    m_noMatch->setTextFormat(Qt::PlainText);
    column->addWidget(m_noMatch);

    column->addSpacing(4);
    column->addWidget(makeAddRow());
    column->addStretch(1);
    setWidget(m_content);

    // The rows follow the items alone: the panel's other news (the board
    // saved, the keys turned on) would walk the whole board for nothing.
    // The selection is pruned before (the panel state hears first).
    connect(&m_state.session(), &BoardSession::itemsChanged, this, &BoardItemListView::followBoard);
    connect(&m_state, &BoardPanelState::searchChanged, this, &BoardItemListView::followSearch);
    connect(&m_search, &BoardItemSearch::answered, this, [this](const std::vector<bool>& shown) {
        if (std::exchange(m_changedWhileSearching, false)) {
            // Found in a board that changed since: asked again.
            std::vector<bool> again;
            if (m_search.ask(m_state.session().items(), m_search.askedQuery(), again))
                applySearch(m_search.askedQuery(), again);
            return;
        }
        applySearch(m_search.askedQuery(), shown);
    });
    connect(&m_state, &BoardPanelState::selectionChanged, this, &BoardItemListView::updateRows);
    connect(&m_state.session(), &BoardSession::lastPastedIndexChanged, this, &BoardItemListView::updateRows);
    connect(&AppNotifications::shared(), &AppNotifications::boardCancelInlineEdits, this, [this] {
        for (BoardItemRow* row : std::as_const(m_rows))
            row->cancelInlineEdit();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &BoardItemListView::layoutRows);
    // Tab from the header lands on the tip, the search or the add buttons,
    // which may lie scrolled away: they come into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_content->isAncestorOf(now) && !m_rowsBox->isAncestorOf(now))
            ensureWidgetVisible(now, 0, 4);
    });
    // "Bring this item into view" comes through the session (the picker's
    // Boards tab opening a found item); a request made before this view
    // existed waits there until it is taken.
    connect(&m_state.session(), &BoardSession::focusItemRequested, this, [this] {
        if (const std::optional<QUuid> id = m_state.session().takePendingFocusItem())
            focusItem(*id);
    });
    m_query = BoardItemFilter::query(m_state.itemSearchText());
    {
        const QList<BoardItem>& items = m_state.session().items();
        m_places.reset(int(items.size()), [this, &items](int i) { return BoardItemFilter::matches(items.at(i), m_query); });
    }
    syncRows(focusBefore(), [](const BoardItemRow* row) -> std::optional<int> { return row->index(); });
    if (const std::optional<QUuid> id = m_state.session().takePendingFocusItem())
        focusItem(*id);
}

void BoardItemListView::setPreviewHandler(std::function<void(const BoardItem&)> showPreview)
{
    m_showPreview = std::move(showPreview);
    m_remakeAll = true; // made again with the handler
    syncRows(focusBefore(), [](const BoardItemRow* row) -> std::optional<int> { return row->index(); });
}

QWidget* BoardItemListView::makeHint()
{
    auto* box = new RoundedBox([] { return Theme::withOpacity(Theme::accent(), 0.06); },
                               [] { return Theme::withOpacity(Theme::accent(), 0.25); }, 0.75, m_content);
    box->setObjectName(QStringLiteral("hotkeyHint"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    auto* bulb = new PanelSymbolButton(QStringLiteral("lightbulb.fill"), 13, QString(), box);
    bulb->setSymbolColor(Theme::accent());
    bulb->setFixedSize(16, 16);
    bulb->makeMark();
    bulb->setAccessibleName(QStringLiteral("Tip"));
    row->addWidget(bulb, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = new QLabel(QStringLiteral("Keyboard shortcut"), box);
    title->setFont(Theme::font(11, QFont::DemiBold));
    auto* body = new QLabel(QStringLiteral("Hold Super+Alt + 1, 2, 3\u2026 to paste any item without leaving your demo."), box);
    body->setFont(Theme::font(11));
    body->setWordWrap(true);
    QPalette subtle = body->palette();
    subtle.setColor(QPalette::WindowText, Theme::subtleText());
    body->setPalette(subtle);
    texts->addWidget(title);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    auto* gotIt = new PanelPillButton(QStringLiteral("Got it"), PanelPillButton::Style::input,
                                      QStringLiteral("Dismiss this tip \u2014 you won't see it again"), box);
    connect(gotIt, &QAbstractButton::clicked, this, [this] {
        m_defaults.set(hintSeenKey, true);
        refreshChrome();
    });
    row->addWidget(gotIt);
    return box;
}

QWidget* BoardItemListView::makeSearchBar()
{
    auto* box = new RoundedBox([] { return Theme::glassInputFill(); }, [] { return Theme::glassSeparator(); }, 0.5, m_content);
    box->setObjectName(QStringLiteral("itemSearchBar"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    auto* glass = new PanelSymbolButton(QStringLiteral("magnifyingglass"), 11, QString(), box);
    glass->setFixedSize(14, 18);
    glass->makeMark();
    glass->setAccessibleName(QStringLiteral("Search"));
    row->addWidget(glass);
    m_searchField = new WatchedPasteLineEdit(box);
    m_searchField->setObjectName(QStringLiteral("itemSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search items\u2026"));
    m_searchField->setAccessibleName(QStringLiteral("Search items"));
    m_searchField->setFrame(false);
    m_searchField->setFont(Theme::font(12));
    m_searchField->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clear = m_searchField->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_searchField->setPalette(clear);
    // Escape empties the search and gives the keyboard back.
    makeKeyboardField(m_searchField, [this] { m_searchField->clear(); });
    connect(m_searchField, &QLineEdit::textChanged, &m_state, &BoardPanelState::setItemSearchText);
    m_searchField->installEventFilter(this);
    row->addWidget(m_searchField, 1);
    m_clearSearch = new PanelSymbolButton(QStringLiteral("xmark.circle.fill"), 11, QStringLiteral("Clear search"), box);
    m_clearSearch->setFixedSize(16, 16);
    connect(m_clearSearch, &QAbstractButton::clicked, m_searchField, &QLineEdit::clear);
    row->addWidget(m_clearSearch);
    return box;
}

QWidget* BoardItemListView::makeAddRow()
{
    auto* box = new QWidget(m_content);
    box->setObjectName(QStringLiteral("addItemRow"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The two share the row equally.
    auto* addText = new BoardAddButton(BoardAddButton::Kind::addText, BoardAddButton::Look::listRow, box);
    auto* addFile = new BoardAddButton(BoardAddButton::Kind::addFile, BoardAddButton::Look::listRow, box);
    connect(addText, &QAbstractButton::clicked, this, &BoardItemListView::addTextRequested);
    connect(addFile, &QAbstractButton::clicked, this, &BoardItemListView::addFileRequested);
    row->addWidget(addText, 1);
    row->addWidget(addFile, 1);
    return box;
}

void BoardItemListView::refreshChrome()
{
    const bool hintSeen = m_defaults.boolValue(hintSeenKey).value_or(false);
    Transition::setShown(m_hint, !hintSeen, 180, Transition::Entrance::fromTop, Transition::Exit::toTop);
    m_searchBar->setVisible(m_state.shouldShowItemSearch());
    m_clearSearch->setVisible(!m_state.itemSearchText().isEmpty());
    if (m_searchField->text() != m_state.itemSearchText())
        m_searchField->setText(m_state.itemSearchText());
}

BoardItemListView::FocusBefore BoardItemListView::focusBefore() const
{
    FocusBefore before;
    QWidget* focus = QApplication::focusWidget();
    for (BoardItemRow* row : std::as_const(m_rowById))
        if (focus && (row == focus || row->isAncestorOf(focus)))
            before.row = row;
    if (before.row) {
        const int position = m_places.positionOf(before.row->index());
        if (position >= 0)
            before.position = position;
    }
    before.searchHadKeyboard = focus && focus == m_searchField;
    return before;
}

void BoardItemListView::followBoard()
{
    const BoardSession& session = m_state.session();
    const BoardSession::Change& change = session.lastChange();
    const QList<BoardItem>& items = session.items();
    const FocusBefore before = focusBefore();
    // New items are shown as the search the list shows says; a search
    // still being answered is asked again once it answers.
    const auto shown = [this, &items](int i) { return BoardItemFilter::matches(items.at(i), m_query); };
    if (m_search.isSearching())
        m_changedWhileSearching = true;
    switch (change.kind) {
    case BoardSession::Change::Kind::splice: {
        m_places.splice(change.at, change.removed, change.inserted, shown);
        const int at = change.at;
        const int end = change.at + change.removed;
        const int shift = change.inserted - change.removed;
        syncRows(before, [&](const BoardItemRow* row) -> std::optional<int> {
            const int index = row->index();
            if (index < at)
                return index;
            if (index >= end)
                return index + shift;
            return std::nullopt; // replaced: made anew
        });
        return;
    }
    case BoardSession::Change::Kind::move: {
        m_places.move(change.at, change.to);
        const int from = change.at;
        const int to = change.to;
        syncRows(before, [&](const BoardItemRow* row) -> std::optional<int> {
            const int index = row->index();
            if (index == from)
                return to;
            if (from < to && index > from && index <= to)
                return index - 1;
            if (to < from && index >= to && index < from)
                return index + 1;
            return index;
        });
        return;
    }
    case BoardSession::Change::Kind::removal: {
        const QList<int>& gone = change.removedAt;
        // From the last up: each place still stands where the board had it.
        for (auto at = gone.crbegin(); at != gone.crend(); ++at)
            m_places.splice(*at, 1, 0, shown);
        syncRows(before, [&gone](const BoardItemRow* row) -> std::optional<int> {
            const auto after = std::lower_bound(gone.cbegin(), gone.cend(), row->index());
            if (after != gone.cend() && *after == row->index())
                return std::nullopt;
            return row->index() - int(after - gone.cbegin());
        });
        return;
    }
    case BoardSession::Change::Kind::reset:
        break;
    }
    // Anything else (another board): the whole board once.
    // A search of a long board answers later; until then nothing of the
    // new list is shown as found.
    if (m_query.isEmpty() || !BoardItemFilter::searchesMoreThan(items, BoardItemSearch::inlineCharacters)) {
        m_places.reset(int(items.size()), shown);
    } else {
        m_places.reset(int(items.size()), [](int) { return false; });
        std::vector<bool> flags;
        m_changedWhileSearching = false;
        m_search.ask(items, m_query, flags);
    }
    QHash<QUuid, int> rowIds;
    for (BoardItemRow* row : std::as_const(m_rowById))
        rowIds.insert(row->item().id, -1);
    if (!rowIds.isEmpty())
        for (int i = 0; i < items.size(); ++i)
            if (auto it = rowIds.find(items.at(i).id); it != rowIds.end())
                *it = i;
    syncRows(before, [&](const BoardItemRow* row) -> std::optional<int> {
        const int index = rowIds.value(row->item().id, -1);
        if (index < 0 || items.at(index) != row->item())
            return std::nullopt;
        return index;
    });
}

void BoardItemListView::followSearch()
{
    const QString query = BoardItemFilter::query(m_state.itemSearchText());
    if (query == (m_search.isSearching() ? m_search.askedQuery() : m_query)) {
        // Spaces typed, say: the same search.
        refreshChrome();
        return;
    }
    std::vector<bool> shown;
    m_changedWhileSearching = false;
    if (query.isEmpty()) {
        m_search.cancel();
        applySearch(query, {});
        return;
    }
    if (m_search.ask(m_state.session().items(), query, shown)) {
        applySearch(query, shown);
        return;
    }
    // The rows shown stay until the worker answers.
    refreshChrome();
}

void BoardItemListView::applySearch(const QString& query, const std::vector<bool>& shown)
{
    const FocusBefore before = focusBefore();
    m_query = query;
    if (query.isEmpty())
        m_places.showAll();
    else
        m_places.setShown(shown);
    syncRows(before, [](const BoardItemRow* row) -> std::optional<int> { return row->index(); });
}

void BoardItemListView::syncRows(const FocusBefore& before,
                                 const std::function<std::optional<int>(const BoardItemRow*)>& newIndexOf)
{
    const int scroll = verticalScrollBar()->value();
    // A row stays while its item is shown as it was, wherever it moved: a
    // change costs the rows of the items it changed. Those go and are made
    // anew.
    QSet<QUuid> kept;
    QHash<QUuid, int> newIndex;
    for (BoardItemRow* row : std::as_const(m_rowById)) {
        const std::optional<int> index = newIndexOf(row);
        if (!index || !m_places.isShown(*index))
            continue;
        newIndex.insert(row->item().id, *index);
        if (!m_remakeAll)
            kept.insert(row->item().id);
    }
    const bool rowsGo = kept.size() != m_rowById.size();
    BoardItemRow* focusedRow = before.row;
    const std::optional<QUuid> focusedId = focusedRow ? std::optional<QUuid>(focusedRow->item().id) : std::nullopt;
    // Where the focused item stands now, when it is still shown (made
    // anew, perhaps: edited in place keeps its id).
    std::optional<int> focusedIndex;
    if (focusedId) {
        if (newIndex.contains(*focusedId)) {
            focusedIndex = newIndex.value(*focusedId);
        } else {
            const BoardSession::Change& change = m_state.session().lastChange();
            const QList<BoardItem>& items = m_state.session().items();
            if (change.kind == BoardSession::Change::Kind::splice) {
                for (int i = change.at; i < change.at + change.inserted; ++i)
                    if (items.at(i).id == *focusedId && m_places.isShown(i))
                        focusedIndex = i;
            } else if (change.kind == BoardSession::Change::Kind::removal) {
                // Not kept: the item went, or the search hides it.
            } else if (const std::optional<int> at = m_state.session().indexOf(*focusedId); at && m_places.isShown(*at)) {
                focusedIndex = *at;
            }
        }
    }
    const bool searchHadKeyboard = before.searchHadKeyboard;
    // A widget that holds the keyboard and goes (every row of a changed
    // board, a row the search hides, the search of a board grown short)
    // would pass it on down the focus chain as it hides, and the list would
    // scroll to the next row in the middle of being rebuilt. The list holds
    // the keyboard meanwhile and hands it on once the rows are in place.
    // A row whose item stays shown but is made anew (edited, say) keeps
    // the keyboard until the item's new row takes it: a screen reader hears
    // one move, to the same item, not the list and a neighbour on the way.
    BoardItemRow* holder = focusedRow && !kept.contains(*focusedId) && focusedIndex ? focusedRow : nullptr;
    const bool parked = (focusedRow && !holder && !kept.contains(*focusedId))
                        || (searchHadKeyboard && m_searchBar->isVisible() && !m_state.shouldShowItemSearch());
    if (parked)
        setFocus(Qt::OtherFocusReason);

    refreshChrome();
    if (rowsGo) {
        // Out of the list before they go, so nothing that runs meanwhile
        // finds them.
        QList<BoardItemRow*> going;
        for (auto it = m_rowById.begin(); it != m_rowById.end();) {
            if (kept.contains(it.key())) {
                ++it;
                continue;
            }
            going.append(it.value());
            m_expanded.remove(it.key());
            it = m_rowById.erase(it);
        }
        m_rows.removeIf([&kept](BoardItemRow* row) { return !kept.contains(row->item().id); });
        for (BoardItemRow* row : going) {
            if (row == holder)
                continue;
            row->hide();
            row->deleteLater();
        }
    }
    for (BoardItemRow* row : std::as_const(m_rowById))
        row->setIndex(newIndex.value(row->item().id, row->index()));
    m_remakeAll = false;

    const bool noMatch = m_places.shownCount() == 0 && !m_state.itemSearchText().isEmpty() && !m_search.isSearching();
    m_noMatch->setVisible(noMatch);
    if (noMatch) {
        m_noMatch->setText(BoardItemFilter::noMatchText(m_state.itemSearchText()));
        QPalette palette = m_noMatch->palette();
        palette.setColor(QPalette::WindowText, Theme::metadataText());
        m_noMatch->setPalette(palette);
    }
    layoutRows();
    if (holder) {
        focusShownAt(m_places.positionOf(*focusedIndex));
        holder->hide();
        holder->deleteLater();
        return;
    }
    if (parked) {
        // The row that took the place of the one that had it (the next one,
        // after a removal), else the search, else the first row.
        const qsizetype shownCount = m_places.shownCount();
        if (before.position && shownCount > 0) {
            focusShownAt(std::min<qsizetype>(*before.position, shownCount - 1));
            return;
        }
        if (m_searchBar->isVisibleTo(this)) {
            m_searchField->setFocus(Qt::OtherFocusReason);
        } else if (shownCount > 0) {
            focusShownAt(0);
            return;
        }
    }
    QTimer::singleShot(0, this, [this, scroll] { verticalScrollBar()->setValue(scroll); });
}

QWidget* BoardItemListView::keyboardEntry() const
{
    if (m_searchBar->isVisible())
        return m_searchField;
    if (BoardItemRow* stop = tabStopRow(); stop && m_rows.contains(stop))
        return stop;
    const int viewTop = -m_rowsBox->mapTo(viewport(), QPoint()).y();
    for (BoardItemRow* row : m_rows)
        if (row->geometry().bottom() >= viewTop)
            return row;
    return nullptr;
}

qsizetype BoardItemListView::shownPositionOf(const QUuid& id) const
{
    if (const BoardItemRow* row = rowFor(id))
        return m_places.positionOf(row->index());
    const std::optional<int> index = m_state.session().indexOf(id);
    return index ? m_places.positionOf(*index) : -1;
}

TallListScale BoardItemListView::scale() const
{
    return TallListScale(m_places.totalHeight(), viewport()->height());
}

int BoardItemListView::boxHeight() const { return scale().boxHeight(); }

qint64 BoardItemListView::listYAt(int boxY) const { return scale().listYAt(boxY); }

int BoardItemListView::boxYOf(qint64 listY) const { return scale().boxYOf(listY); }

int BoardItemListView::boxTopOf(qsizetype position) const
{
    return scale().boxTopOf(m_places.topOf(int(position)), -m_rowsBox->mapTo(viewport(), QPoint()).y());
}

void BoardItemListView::focusShownAt(qsizetype position)
{
    if (position < 0 || position >= m_places.shownCount())
        return;
    // The item's place is known before its row exists: bringing the place
    // into view makes the row.
    const int index = m_places.indexAt(int(position));
    const QUuid id = m_state.session().items().at(index).id;
    const qint64 listTop = m_places.topOf(int(position));
    const int height = m_places.heightOf(index);
    const int viewHeight = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    const qint64 viewTop = listYAt(bar->value() - m_rowsBox->y());
    if (listTop < viewTop)
        bar->setValue(m_rowsBox->y() + boxYOf(listTop));
    else if (listTop + height > viewTop + viewHeight)
        bar->setValue(m_rowsBox->y() + boxYOf(listTop + height - viewHeight));
    layoutRows();
    if (BoardItemRow* row = rowFor(id)) {
        row->setFocus(Qt::OtherFocusReason);
        ensureWidgetVisible(row, 0, 0);
        updateTabStop();
    }
}

bool BoardItemListView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QScrollArea::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape empties a search first; in an empty one it is the panel's.
    if (watched == m_searchField && key->key() == Qt::Key_Escape && m_searchField->text().isEmpty()
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Q_EMIT escapePressed();
        return true;
    }
    const int step = key->key() == Qt::Key_Down ? 1 : (key->key() == Qt::Key_Up ? -1 : 0);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Alt with an arrow moves the focused row's item.
    if (auto* row = qobject_cast<BoardItemRow*>(watched);
        row && row->hasFocus() && step != 0 && modifiers == Qt::AltModifier) {
        moveShownItem(row->item().id, step);
        return true;
    }
    if (step == 0 || modifiers != Qt::NoModifier)
        return QScrollArea::eventFilter(watched, event);
    if (watched == m_searchField) {
        if (step > 0 && m_places.shownCount() > 0) {
            focusShownAt(0);
            return true;
        }
        return QScrollArea::eventFilter(watched, event);
    }
    auto* row = qobject_cast<BoardItemRow*>(watched);
    if (!row || !row->hasFocus())
        return QScrollArea::eventFilter(watched, event);
    const qsizetype next = m_places.positionOf(row->index()) + step;
    if (next >= 0 && next < m_places.shownCount())
        focusShownAt(next);
    else if (next < 0 && m_searchBar->isVisible())
        m_searchField->setFocus(Qt::OtherFocusReason);
    // At either end the focus stays; the list does not scroll away from it.
    return true;
}

BoardItemRow* BoardItemListView::makeRow(int index)
{
    const BoardItem& item = m_state.session().items().at(index);
    const QUuid id = item.id;
    BoardItemRow::Services services;
    services.session = &m_state.session();
    services.thumbnails = &m_thumbnails;
    services.showPreview = m_showPreview;
    auto* row = new BoardItemRow(item, index, services, m_rowsBox);
    row->installEventFilter(this);
    connect(row, &BoardItemRow::toggleSelectRequested, this, [this, id] { m_state.toggleSelection(id); });
    connect(row, &BoardItemRow::editRequested, this, [this, id] { Q_EMIT editRequested(id); });
    connect(row, &BoardItemRow::dragStarted, this, &BoardItemListView::dragStarted);
    connect(row, &BoardItemRow::inlineEditCommitted, this,
            [this, row](const QString& text) { m_state.session().update(row->index(), text); });
    connect(row, &BoardItemRow::moveRequested, this, [this, id](int step) { moveShownItem(id, step); });
    connect(row, &BoardItemRow::labelEditorRequested, this, [](const QUuid& itemId, const QString& existing) {
        Q_EMIT AppNotifications::shared().boardShowLabelEditor(itemId, existing);
    });
    // The in-place editor is typed into: the keyboard goes to it, not to
    // whatever had the panel's focus before.
    connect(row, &BoardItemRow::keyboardWanted, this, [this, row](bool wanted) {
        FocusableBoardPanel* panel = boardPanelOf(this);
        if (!panel)
            return;
        if (wanted)
            panel->takeKeyboard(row->inlineEditor() ? static_cast<QWidget*>(row->inlineEditor()) : row);
        else if (panel->lendsKeyboard())
            panel->returnBorrowedKeyboard();
        else
            panel->giveKeyboardBack();
    });
    if (m_expanded.contains(id))
        row->setExpanded(true);
    row->setSelected(m_state.isSelected(id));
    row->setMultiSelectMode(m_state.isMultiSelectMode());
    row->setSelectedItemIDs(m_state.selectedItemIDs());
    row->setLastPastedIndex(m_state.session().lastPastedIndex(), false);
    return row;
}

void BoardItemListView::reachOutAfterFirstFrame()
{
    if (!m_inViewOnly)
        return;
    m_inViewOnly = false;
    // After this frame, not within it.
    QTimer::singleShot(0, this, &BoardItemListView::layoutRows);
}

int BoardItemListView::rowHeight(BoardItemRow* row) const
{
    const int width = m_rowsBox->width();
    const int wanted = row->hasHeightForWidth() && width > 0 ? row->heightForWidth(width) : row->sizeHint().height();
    return std::max({wanted, row->minimumHeight(), row->minimumSizeHint().height()});
}

void BoardItemListView::layoutRows()
{
    if (m_laying) {
        // Asked again from within (the scroll range or position moved):
        // done once this pass ends.
        m_layoutAgain = true;
        return;
    }
    for (int pass = 0; pass < 3; ++pass) {
        m_laying = true;
        m_layoutAgain = false;
        layoutRowsOnce();
        m_laying = false;
        if (!m_layoutAgain)
            break;
    }
}

void BoardItemListView::layoutRowsOnce()
{
    const int width = m_rowsBox->width();
    if (width != m_measuredWidth) {
        m_places.clearMeasured();
        m_measuredWidth = width;
    }

    // The part of the list in reach, in the box's own coordinates.
    const int viewTop = -m_rowsBox->mapTo(viewport(), QPoint()).y();
    const int viewHeight = viewport()->height();
    // Before its first frame the list may not know its height yet: a
    // panel's height of rows is made, then the reach once that frame is up.
    const int reach = std::max(viewHeight, TallListScale::minimumReach);
    const int reachTop = m_inViewOnly ? viewTop : viewTop - reach;
    const int reachBottom = m_inViewOnly ? viewTop + reach : viewTop + viewHeight + reach;

    // The first row in view keeps its place on screen while rows above it
    // get their real heights.
    BoardItemRow* anchor = nullptr;
    for (BoardItemRow* row : std::as_const(m_rows)) {
        if (row->isVisible() && row->geometry().bottom() >= viewTop) {
            anchor = row;
            break;
        }
    }
    const int anchorY = anchor ? anchor->y() : 0;

    // Rows made in reach get measured, which moves the reach's end: a few
    // rounds settle it. Only the rows in reach are looked at: the places
    // of the rest are running totals.
    const int shownCount = m_places.shownCount();
    int first = 0;
    int last = -1;
    for (int round = 0; round < 4; ++round) {
        const qint64 listTop = listYAt(viewTop) - (viewTop - reachTop);
        const qint64 listBottom = listYAt(viewTop) + (reachBottom - viewTop);
        first = m_places.positionAt(std::max<qint64>(0, listTop));
        last = first - 1;
        qint64 y = m_places.topOf(first);
        for (int k = first; k < shownCount && y <= listBottom; ++k) {
            last = k;
            y += m_places.heightOf(m_places.indexAt(k)) + rowSpacing;
        }
        bool measured = false;
        for (int k = first; k <= last; ++k) {
            const int index = m_places.indexAt(k);
            const QUuid id = m_state.session().items().at(index).id;
            BoardItemRow* row = m_rowById.value(id);
            if (!row) {
                row = makeRow(index);
                m_rowById.insert(id, row);
            }
            const int height = rowHeight(row);
            if (m_places.measured(index) != height) {
                m_places.setMeasured(index, height);
                measured = true;
            }
        }
        if (!measured)
            break;
    }

    // Rows out of reach go, unless busy: a drag runs from it, or it is
    // being edited or holds the keyboard.
    for (auto it = m_rowById.begin(); it != m_rowById.end();) {
        BoardItemRow* row = it.value();
        const int position = m_places.positionOf(row->index());
        const bool inReach = position >= first && position <= last;
        const bool busy = row->isDragging() || row->isInlineEditing() || row->isAncestorOf(QApplication::focusWidget());
        if (inReach || (busy && position >= 0)) {
            ++it;
            continue;
        }
        if (row->isExpanded())
            m_expanded.insert(it.key());
        else
            m_expanded.remove(it.key());
        row->hide();
        row->deleteLater();
        it = m_rowById.erase(it);
    }

    // The rows there are stand in their places; the rest of the list keeps
    // its height.
    const int total = boxHeight();
    if (m_rowsBox->height() != total) {
        m_rowsBox->setFixedHeight(total);
        // The scroll range follows at once, so the anchor can be kept.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
    }
    QList<std::pair<int, BoardItemRow*>> placed;
    placed.reserve(m_rowById.size());
    for (BoardItemRow* row : std::as_const(m_rowById))
        placed.append({m_places.positionOf(row->index()), row});
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_rows.clear();
    for (const auto& [position, row] : std::as_const(placed)) {
        row->setGeometry(0, boxTopOf(position), width, m_places.heightOf(row->index()));
        row->show();
        m_rows.append(row);
    }
    if (anchor && m_rows.contains(anchor) && anchor->y() != anchorY && verticalScrollBar()->value() > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + anchor->y() - anchorY);
    updateRows();
    updateTabStop();
}

void BoardItemListView::updateTabStop()
{
    BoardItemRow* stop = nullptr;
    QWidget* focus = QApplication::focusWidget();
    for (BoardItemRow* row : std::as_const(m_rows))
        if (focus && (row == focus || row->isAncestorOf(focus)))
            stop = row;
    if (!stop && m_rows.contains(rowFor(m_tabStop)))
        stop = rowFor(m_tabStop);
    if (!stop) {
        const int viewTop = -m_rowsBox->mapTo(viewport(), QPoint()).y();
        for (BoardItemRow* row : std::as_const(m_rows))
            if (row->geometry().bottom() >= viewTop) {
                stop = row;
                break;
            }
    }
    for (BoardItemRow* row : std::as_const(m_rows))
        row->setFocusPolicy(row == stop ? Qt::TabFocus : Qt::NoFocus);
    if (!stop || stop->item().id == m_tabStop)
        return;
    m_tabStop = stop->item().id;
    // Between the search (with its clear button) and the add buttons, where
    // the rows are on screen.
    QWidget::setTabOrder(m_clearSearch, stop);
}

void BoardItemListView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layoutRows();
}

void BoardItemListView::updateRows()
{
    const std::optional<int> pasted = m_state.session().lastPastedIndex();
    for (BoardItemRow* row : std::as_const(m_rows)) {
        row->setSelected(m_state.isSelected(row->item().id));
        row->setMultiSelectMode(m_state.isMultiSelectMode());
        row->setSelectedItemIDs(m_state.selectedItemIDs());
        row->setLastPastedIndex(pasted);
    }
}

void BoardItemListView::moveShownItem(const QUuid& id, int step)
{
    const qsizetype position = shownPositionOf(id);
    const qsizetype neighbour = position + (step < 0 ? -1 : 1);
    if (position < 0 || neighbour < 0 || neighbour >= m_places.shownCount())
        return;
    // Past the neighbour the user sees, also while a search hides others:
    // the item takes the neighbour's place in the whole board.
    const int from = m_places.indexAt(int(position));
    const int to = m_places.indexAt(int(neighbour));
    const BoardItem item = m_state.session().items().at(from);
    m_state.session().move(from, to);
    const std::optional<int> now = m_state.session().items().value(to).id == id ? std::optional<int>(to)
                                                                                : m_state.session().indexOf(id);
    if (!now)
        return;
    if (const int shownAt = m_places.positionOf(*now); shownAt >= 0)
        focusShownAt(shownAt);
    Q_EMIT announcement(BoardRowText::movedNotice(item, *now));
}

void BoardItemListView::focusItem(const QUuid& id)
{
    Q_EMIT AppNotifications::shared().boardCancelInlineEdits();
    QPointer<BoardItemListView> self(this);
    QTimer::singleShot(50, this, [self, id] {
        if (!self)
            return;
        // The item's place is known before its row exists: scrolling there
        // makes the row.
        const std::optional<int> index = self->m_state.session().indexOf(id);
        const int position = index ? self->m_places.positionOf(*index) : -1;
        if (position >= 0) {
            const int height = self->m_places.heightOf(*index);
            const qint64 top = self->m_places.topOf(position) - std::max(0, (self->viewport()->height() - height) / 2);
            self->verticalScrollBar()->setValue(self->m_rowsBox->y() + self->boxYOf(std::max<qint64>(0, top)));
        }
        if (QWidget* row = self->rowFor(id))
            self->ensureWidgetVisible(row, 0, std::max(0, (self->viewport()->height() - row->height()) / 2));
        QTimer::singleShot(100, self, [self, id] {
            if (!self)
                return;
            if (const std::optional<int> at = self->m_state.session().indexOf(id))
                self->m_state.session().flashIndex(*at);
        });
    });
}

} // namespace quorvane

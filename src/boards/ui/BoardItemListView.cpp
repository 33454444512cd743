#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardRowsBox.h"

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
// Rows are kept this far above and below the view (at least), so a scroll
// by wheel or key finds its rows made. An opening list makes the rows in
// view alone, and reaches out once its first frame is on screen.
constexpr int minimumReach = 600;

} // namespace

BoardItemListView::BoardItemListView(BoardPanelState& state, UserDefaults& defaults, BoardAssetThumbnail& thumbnails,
                                     QWidget* parent)
    : QScrollArea(parent)
    , m_state(state)
    , m_defaults(defaults)
    , m_thumbnails(thumbnails)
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
    m_followLater.setSingleShot(true);
    m_followLater.setInterval(250);
    connect(&m_followLater, &QTimer::timeout, this, &BoardItemListView::rebuildRows);
    connect(&m_state, &BoardPanelState::searchChanged, this, &BoardItemListView::rebuildRows);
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
    rebuildRows();
    if (const std::optional<QUuid> id = m_state.session().takePendingFocusItem())
        focusItem(*id);
}

void BoardItemListView::setPreviewHandler(std::function<void(const BoardItem&)> showPreview)
{
    m_showPreview = std::move(showPreview);
    m_remakeAll = true; // made again with the handler
    rebuildRows();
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
    m_searchField = new QLineEdit(box);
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

void BoardItemListView::rebuildRows()
{
    const int scroll = verticalScrollBar()->value();
    const QList<IndexedBoardItem> shown = m_state.filteredItems();
    // A row stays while its item is shown as it was, wherever it moved: a
    // change costs the rows of the items it changed. Those go and are made
    // anew.
    QSet<QUuid> kept;
    QHash<QUuid, int> newIndex;
    if (!m_remakeAll) {
        for (const IndexedBoardItem& entry : shown) {
            BoardItemRow* row = m_rowById.value(entry.item.id);
            if (!row || row->item() != entry.item)
                continue;
            kept.insert(entry.item.id);
            newIndex.insert(entry.item.id, entry.index);
        }
    }
    m_remakeAll = false;
    const bool rowsGo = kept.size() != m_rowById.size();
    const auto stillShown = [&kept, &shown](const QUuid& id) {
        return kept.contains(id)
               || std::any_of(shown.begin(), shown.end(), [&id](const IndexedBoardItem& entry) { return entry.item.id == id; });
    };

    // Where the keyboard is in the list before the change.
    QWidget* focus = QApplication::focusWidget();
    BoardItemRow* focusedRow = nullptr;
    for (BoardItemRow* row : std::as_const(m_rowById))
        if (focus && (row == focus || row->isAncestorOf(focus)))
            focusedRow = row;
    const std::optional<QUuid> focusedId = focusedRow ? std::optional<QUuid>(focusedRow->item().id) : std::nullopt;
    const std::optional<qsizetype> focusedAt = focusedId ? std::optional<qsizetype>(shownPositionOf(*focusedId))
                                                         : std::nullopt;
    const bool searchHadKeyboard = focus && focus == m_searchField;
    // A widget that holds the keyboard and goes (every row of a changed
    // board, a row the search hides, the search of a board grown short)
    // would pass it on down the focus chain as it hides, and the list would
    // scroll to the next row in the middle of being rebuilt. The list holds
    // the keyboard meanwhile and hands it on once the rows are in place.
    // A row whose item stays shown but is made anew (edited, say) keeps
    // the keyboard until the item's new row takes it: a screen reader hears
    // one move, to the same item, not the list and a neighbour on the way.
    BoardItemRow* holder =
        focusedRow && !kept.contains(*focusedId) && stillShown(*focusedId) ? focusedRow : nullptr;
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
            m_heights.remove(it.key());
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

    m_shown = shown;
    const bool noMatch = m_shown.isEmpty() && !m_state.itemSearchText().isEmpty();
    m_noMatch->setVisible(noMatch);
    if (noMatch) {
        m_noMatch->setText(BoardItemFilter::noMatchText(m_state.itemSearchText()));
        QPalette palette = m_noMatch->palette();
        palette.setColor(QPalette::WindowText, Theme::metadataText());
        m_noMatch->setPalette(palette);
    }
    layoutRows();
    if (holder) {
        focusShownAt(shownPositionOf(*focusedId));
        holder->hide();
        holder->deleteLater();
        return;
    }
    if (parked) {
        // The row that took the place of the one that had it (the next one,
        // after a removal), else the search, else the first row.
        if (focusedAt && *focusedAt >= 0 && !m_shown.isEmpty()) {
            focusShownAt(std::min(*focusedAt, m_shown.size() - 1));
            return;
        }
        if (m_searchBar->isVisibleTo(this)) {
            m_searchField->setFocus(Qt::OtherFocusReason);
        } else if (!m_shown.isEmpty()) {
            focusShownAt(0);
            return;
        }
    }
    QTimer::singleShot(0, this, [this, scroll] { verticalScrollBar()->setValue(scroll); });
}

void BoardItemListView::followBoard()
{
    // While a long list comes in step by step, the list follows a few
    // times a second rather than at every step: each follow-up walks the
    // whole board. Only while every row still stands for the item at its
    // place, so that a row never acts on an item that moved.
    const QList<BoardItem>& items = m_state.session().items();
    const bool rowsHold = std::all_of(m_rowById.begin(), m_rowById.end(), [&items](BoardItemRow* row) {
        return row->index() < items.size() && items.at(row->index()) == row->item();
    });
    if (m_state.session().isAddingItems() && rowsHold) {
        if (!m_followLater.isActive())
            m_followLater.start();
        return;
    }
    m_followLater.stop();
    rebuildRows();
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
    for (qsizetype k = 0; k < m_shown.size(); ++k)
        if (m_shown.at(k).item.id == id)
            return k;
    return -1;
}

void BoardItemListView::focusShownAt(qsizetype position)
{
    if (position < 0 || position >= m_shown.size())
        return;
    // The item's place is known before its row exists: bringing the place
    // into view makes the row.
    int y = 0;
    for (qsizetype k = 0; k < position; ++k)
        y += heightOfItem(m_shown.at(k).item.id) + rowSpacing;
    const QUuid id = m_shown.at(position).item.id;
    const int top = m_rowsBox->y() + y;
    const int bottom = top + heightOfItem(id);
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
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
        if (step > 0 && !m_shown.isEmpty()) {
            focusShownAt(0);
            return true;
        }
        return QScrollArea::eventFilter(watched, event);
    }
    auto* row = qobject_cast<BoardItemRow*>(watched);
    if (!row || !row->hasFocus())
        return QScrollArea::eventFilter(watched, event);
    const qsizetype next = shownPositionOf(row->item().id) + step;
    if (next >= 0 && next < m_shown.size())
        focusShownAt(next);
    else if (next < 0 && m_searchBar->isVisible())
        m_searchField->setFocus(Qt::OtherFocusReason);
    // At either end the focus stays; the list does not scroll away from it.
    return true;
}

BoardItemRow* BoardItemListView::makeRow(const IndexedBoardItem& entry)
{
    const QUuid id = entry.item.id;
    const int index = entry.index;
    BoardItemRow::Services services;
    services.session = &m_state.session();
    services.thumbnails = &m_thumbnails;
    services.showPreview = m_showPreview;
    auto* row = new BoardItemRow(entry.item, index, services, m_rowsBox);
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
        m_heights.clear();
        m_measuredWidth = width;
    }

    // The part of the list in reach, in the box's own coordinates.
    const int viewTop = -m_rowsBox->mapTo(viewport(), QPoint()).y();
    const int viewHeight = viewport()->height();
    // Before its first frame the list may not know its height yet: a
    // panel's height of rows is made, then the reach once that frame is up.
    const int reach = std::max(viewHeight, minimumReach);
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

    const auto heightOf = [this](const QUuid& id) { return heightOfItem(id); };

    m_estimate = estimatedRowHeight;
    if (!m_heights.isEmpty()) {
        qint64 sum = 0;
        for (const int height : std::as_const(m_heights))
            sum += height;
        m_estimate = int(sum / m_heights.size());
    }

    // Rows made in reach get measured, which moves the reach's end: a few
    // rounds settle it.
    qsizetype first = 0;
    qsizetype last = -1;
    for (int round = 0; round < 4; ++round) {
        first = 0;
        last = -1;
        int y = 0;
        for (qsizetype k = 0; k < m_shown.size(); ++k) {
            const int height = heightOf(m_shown.at(k).item.id);
            if (y + height < reachTop)
                first = k + 1;
            else if (y <= reachBottom)
                last = k;
            else
                break;
            y += height + rowSpacing;
        }
        bool measured = false;
        for (qsizetype k = first; k <= last; ++k) {
            const QUuid id = m_shown.at(k).item.id;
            BoardItemRow* row = m_rowById.value(id);
            if (!row) {
                row = makeRow(m_shown.at(k));
                m_rowById.insert(id, row);
            }
            const int height = rowHeight(row);
            if (m_heights.value(id, -1) != height) {
                m_heights.insert(id, height);
                measured = true;
            }
        }
        if (!measured)
            break;
    }

    // Rows out of reach go, unless busy: a drag runs from it, or it is
    // being edited or holds the keyboard.
    QSet<QUuid> inReach;
    for (qsizetype k = first; k <= last; ++k)
        inReach.insert(m_shown.at(k).item.id);
    QSet<QUuid> shownIds;
    for (const IndexedBoardItem& entry : std::as_const(m_shown))
        shownIds.insert(entry.item.id);
    for (auto it = m_rowById.begin(); it != m_rowById.end();) {
        BoardItemRow* row = it.value();
        const bool busy = row->isDragging() || row->isInlineEditing() || row->isAncestorOf(QApplication::focusWidget());
        if (inReach.contains(it.key()) || (busy && shownIds.contains(it.key()))) {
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

    // Every shown item has its place; the rows there are stand in theirs.
    m_rows.clear();
    int y = 0;
    for (const IndexedBoardItem& entry : std::as_const(m_shown)) {
        const int height = heightOf(entry.item.id);
        if (BoardItemRow* row = m_rowById.value(entry.item.id)) {
            row->setGeometry(0, y, width, height);
            row->show();
            m_rows.append(row);
        }
        y += height + rowSpacing;
    }
    const int total = m_shown.isEmpty() ? 0 : y - rowSpacing;
    if (m_rowsBox->height() != total) {
        m_rowsBox->setFixedHeight(total);
        // The scroll range follows at once, so the anchor can be kept.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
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

int BoardItemListView::heightOfItem(const QUuid& id) const
{
    return m_heights.value(id, m_estimate);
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
    if (position < 0 || neighbour < 0 || neighbour >= m_shown.size())
        return;
    // Past the neighbour the user sees, also while a search hides others:
    // the item takes the neighbour's place in the whole board.
    const int from = m_shown.at(position).index;
    const int to = m_shown.at(neighbour).index;
    const BoardItem item = m_shown.at(position).item;
    m_state.session().move(from, to);
    const std::optional<int> now = m_state.session().indexOf(id);
    if (!now)
        return;
    if (const qsizetype shownAt = shownPositionOf(id); shownAt >= 0)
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
        int y = 0;
        for (const IndexedBoardItem& entry : std::as_const(self->m_shown)) {
            if (entry.item.id == id) {
                const int height = self->heightOfItem(id);
                self->verticalScrollBar()->setValue(self->m_rowsBox->y() + y
                                                    - std::max(0, (self->viewport()->height() - height) / 2));
                break;
            }
            y += self->heightOfItem(entry.item.id) + rowSpacing;
        }
        if (QWidget* row = self->rowFor(id))
            self->ensureWidgetVisible(row, 0, std::max(0, (self->viewport()->height() - row->height()) / 2));
        QTimer::singleShot(100, self, [self, id] {
            if (!self)
                return;
            const QList<BoardItem>& items = self->m_state.session().items();
            for (int i = 0; i < items.size(); ++i) {
                if (items.at(i).id == id) {
                    self->m_state.session().flashIndex(i);
                    return;
                }
            }
        });
    });
}

} // namespace quorvane

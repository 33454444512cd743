/*
 * Draws the boards list and keeps it in step with the model. A contentChanged signal marks a
 * rebuild as due, and rebuildIfDue carries it out on a later turn of the event loop, or once the
 * tab shows or a drag ends. The highlighted row is kept as one index running through the board
 * rows and then the item rows, and is applied again after each rebuild. Keyboard focus rests on
 * m_content, which outlives the rows, and moves from there onto a row's buttons and back. The
 * delete question is driven by the model alone: deleteConfirmChanged both brings the dialog and
 * takes it away.
 */
#include "boards/ui/BoardsTabView.h"

#include "boards/ui/BoardDeleteDialog.h"
#include "boards/ui/BoardItemResultRow.h"
#include "boards/ui/BoardListDrag.h"
#include "boards/ui/BoardRowAccessibility.h"
#include "boards/ui/BoardRowView.h"
#include "boards/ui/BoardsTabModel.h"
#include "boards/ui/BoardsTabControls.h"
#include "ui/EmptyStateView.h"
#include "ui/LabelChip.h"
#include "ui/SymbolView.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace quorvane {

namespace {

// The capsule that follows the pointer while a board is dragged.
QPixmap dragPreview(const Board& board, const QColor& color, qreal dpr)
{
    const QFont font = Theme::font(12, QFont::DemiBold);
    const QFontMetrics metrics(font);
    // The name gets what a 220 wide capsule leaves after 24 of side padding and 17 for the icon
    // and its gap: at most 179. A longer name is elided when it is drawn below.
    const int textWidth = std::min(metrics.horizontalAdvance(board.name), 220 - 24 - 17);
    const QSize size(12 + 11 + 6 + textWidth + 12, metrics.height() + 14);
    const int shadow = 12;
    // The pixmap is made in device pixels, and the ratio set next lets everything after it be
    // painted in logical ones. At a ratio of 2, a 100 wide capsule with its two 12 wide margins
    // takes 248 pixels.
    QPixmap pixmap((size + QSize(2 * shadow, 2 * shadow)) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(shadow, shadow, size.width(), size.height());
    const qreal radius = capsule.height() / 2;
    // Four faint capsules over each other, largest first, so the shadow is darkest near the
    // capsule. The largest reaches 8 out and sits 3 lower, thus 11 below, which still fits the
    // margin of 12.
    for (int i = 4; i >= 1; --i) // a soft shadow below
        painter.fillPath([&] {
            QPainterPath path;
            path.addRoundedRect(capsule.translated(0, 3).adjusted(-i * 2, -i * 2, i * 2, i * 2), radius + i * 2,
                                radius + i * 2);
            return path;
        }(), QColor(0, 0, 0, 18));
    painter.setPen(QPen(QColor(255, 255, 255, 64), 0.5));
    painter.setBrush(Theme::withOpacity(color, 0.95));
    // Drawn a quarter inwards so that the half-wide outline stays within the capsule's bounds.
    painter.drawRoundedRect(capsule.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
    painter.drawPixmap(QPointF(capsule.left() + 12, capsule.center().y() - 5.5),
                       SymbolIcons::pixmap(QStringLiteral("rectangle.on.rectangle.angled"), QSize(11, 11), Qt::white, dpr));
    painter.setFont(font);
    painter.setPen(Qt::white);
    // 29 is the left padding of 12, the icon's 11 and the gap of 6, the same sums that made the
    // width above.
    painter.drawText(QRectF(capsule.left() + 29, capsule.top(), textWidth, capsule.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(board.name, Qt::ElideRight, textWidth));
    return pixmap;
}

} // namespace

// Builds only what lives as long as the tab: the scroll area, the list widget and the two buttons
// below. Rows, headers and the empty states come from rebuild().
BoardsTabView::BoardsTabView(BoardsTabModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_scroll(new QScrollArea(this))
    , m_newBoard(new SymbolTextButton(QStringLiteral("plus"), QStringLiteral("New Board"),
                                      SymbolTextButton::Look::glassPill, this))
    , m_import(new SymbolTextButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Import Board\u2026"),
                                    SymbolTextButton::Look::glassPill, this))
{
    setAccessibleName(QStringLiteral("Boards"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAccessibleName(QStringLiteral("Boards"));
    // A frame around the list: the list itself holds the keyboard.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Made without a parent because setWidget takes ownership of it. Rebuilds replace its children
    // and its layout, never the widget itself, so pointers to it and its focus stay good.
    m_content = new QWidget;
    makeBoardsTabList(*m_content);
    m_content->setAccessibleName(QStringLiteral("Boards"));
    m_scroll->setWidget(m_content);
    // The panel's own ground shows through (setWidget fills by default).
    m_content->setAutoFillBackground(false);
    // Focus entering or leaving the list decides what announceHighlight tells a screen reader.
    m_content->installEventFilter(this);

    m_newBoard->setToolTip(QStringLiteral("Start an empty board \u2014 add text, images, or files to it"));
    m_import->setToolTip(QStringLiteral("Open a .qvboard file \u2014 yours or one shared by another Quorvane user"));
    // The callback is looked up at each click and may be unset, in which case the click does
    // nothing.
    connect(m_newBoard, &QAbstractButton::clicked, this, [this] {
        if (m_model.callbacks().onCreateNew)
            m_model.callbacks().onCreateNew();
    });
    connect(m_import, &QAbstractButton::clicked, this, [this] {
        if (m_model.callbacks().onImportBoard)
            m_model.callbacks().onImportBoard();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 1);
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(10, 8, 10, 8);
    addRow->setSpacing(8);
    addRow->addWidget(m_newBoard, 1);
    addRow->addWidget(m_import, 1);
    layout->addLayout(addRow);

    connect(&m_model, &BoardsTabModel::contentChanged, this, &BoardsTabView::scheduleRebuild);
    connect(&m_model, &BoardsTabModel::deleteConfirmChanged, this, &BoardsTabView::showDeleteDialog);
    // Rows are drawn with the colours of the appearance they were built in.
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this] {
        // Boards equal to the ones shown would otherwise keep their rows, and with them the old
        // colours.
        m_remakeAll = true;
        scheduleRebuild();
    });
    // Made when the tab first shows: a picker opened on another tab makes
    // no row of a long library.
    m_rebuildDue = true;
}

// Searches the rows as last built, so a board that the search text hides, or that still waits for
// a rebuild, gives null.
BoardRowView* BoardsTabView::boardRow(const QUuid& id) const
{
    for (BoardRowView* row : m_boardRows)
        if (row->board().id == id)
            return row;
    return nullptr;
}

// Several changes in one turn of the event loop share one timer, and so one rebuild.
void BoardsTabView::scheduleRebuild()
{
    m_rebuildDue = true;
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // Later, never inside the handler of a row that would go with it.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change reported while it runs can queue the next
        // one.
        m_rebuildQueued = false;
        rebuildIfDue();
    });
}

// When the tab is hidden or a drag runs, the due mark simply stays set. showEvent and the end of
// dragBoard call here again and pick it up.
void BoardsTabView::rebuildIfDue()
{
    if (m_rebuildDue && !m_dragging && isVisible())
        rebuild();
}

void BoardsTabView::startShowing()
{
    for (BoardRowView* row : std::as_const(m_boardRows)) {
        row->setExpanded(false);
        // A row in the middle of a rename or still marked as hovered is not put back by hand; all
        // rows are made anew instead.
        if (row->isRenaming() || row->isHovering())
            m_remakeAll = true;
    }
    // Folding the rows is not enough: boards that a search has filtered out have no row, yet may
    // still have their id in here.
    m_expanded.clear();
    // A change made while hidden shows from the first moment the tab does.
    if (m_remakeAll)
        m_rebuildDue = true;
    rebuildIfDue();
    m_scroll->verticalScrollBar()->setValue(0);
}

void BoardsTabView::rebuild()
{
    // Cleared first, so that a change arriving during the rebuild marks a new one as due rather
    // than being lost.
    m_rebuildDue = false;
    // Ids are only added here, never removed for boards without a row. A board unfolded before a
    // search hides it is therefore unfolded again when its row returns.
    for (BoardRowView* row : std::as_const(m_boardRows))
        if (row->isExpanded())
            m_expanded.insert(row->board().id);
    const BoardsTabRules::Sections sections = m_model.sections();
    const QList<Board> boards =
        sections.content == BoardsTabRules::Content::results ? m_model.filteredBoards() : QList<Board>();
    // The rows of boards that show as they were built stay.
    QHash<QUuid, BoardRowView*> kept;
    // The flag is used up by this one rebuild. When it was set, kept stays empty and every row
    // below is made anew.
    if (!std::exchange(m_remakeAll, false)) {
        QHash<QUuid, BoardRowView*> built;
        for (BoardRowView* row : std::as_const(m_boardRows))
            built.insert(row->board().id, row);
        for (const Board& board : boards) {
            BoardRowView* row = built.value(board.id);
            // A row must match in both the board's data and the translation line it was built
            // with: one made at "3 of 12" is replaced at "4 of 12" even though its board is the
            // same.
            if (row && row->board() == board && m_builtProgress.value(board.id) == m_model.translateProgress(board))
                kept.insert(board.id, row);
        }
    }
    m_boardRows.clear();
    m_itemRows.clear();
    m_headers.clear();
    m_emptyState = nullptr;
    m_noMatches = nullptr;
    m_sample = nullptr;
    // The rows go; the list that holds them, and the keyboard, stays: a
    // row's button that had it hands it back to the list first.
    // A kept row's button keeps it.
    if (const QWidget* focus = QApplication::focusWidget(); focus && m_content->isAncestorOf(focus)
        && std::none_of(kept.cbegin(), kept.cend(), [focus](const BoardRowView* row) { return row->isAncestorOf(focus); }))
        m_content->setFocus(Qt::OtherFocusReason);
    // Later: a row may be in the middle of its own handler.
    for (QWidget* old : m_content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Everything that is not a kept row goes, section headers and empty states included; those
        // are always made anew.
        if (auto* row = qobject_cast<BoardRowView*>(old); row && kept.value(row->board().id) == row)
            continue;
        // Out of the list at once, so that nothing finds it among the rows.
        old->hide();
        // Being without a parent also makes showDeleteDialog reject a dropped button as the place
        // to return the keyboard to.
        old->setParent(nullptr);
        old->deleteLater();
    }
    // Drops the entries of rows that went. New rows write theirs when they are built below, so the
    // hash holds just the boards with a row.
    for (auto it = m_builtProgress.begin(); it != m_builtProgress.end();)
        it = kept.contains(it.key()) ? std::next(it) : m_builtProgress.erase(it);
    // The kept rows go into the new column in their new order; their
    // focus chain is left as it is (the keys move through the rows by the
    // list's own routing, never by Tab).
    delete m_content->layout();
    // A widget takes only one layout, so the old one has to be deleted before this. Deleting a
    // layout leaves the widgets it placed alive, which is what lets kept rows move over.
    auto* column = new QVBoxLayout(m_content);
    switch (sections.content) {
    case BoardsTabRules::Content::empty:
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_emptyState = makeEmptyState());
        break;
    case BoardsTabRules::Content::noMatches:
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_noMatches = makeNoMatches());
        break;
    case BoardsTabRules::Content::results: {
        column->setContentsMargins(8, 8, 8, 4);
        column->setSpacing(4);
        const QList<BoardsTabRules::ItemResult> items = m_model.itemResults();
        if (sections.boardsHeader)
            column->addWidget(m_headers.emplace_back(
                new BoardsSectionHeader(QStringLiteral("Boards"), int(boards.size()), m_content)));
        for (const Board& board : boards) {
            // A kept row still has its connections from when it was built; connecting it again
            // would run each handler twice.
            if (BoardRowView* row = kept.value(board.id)) {
                m_boardRows.append(row);
                column->addWidget(row);
                continue;
            }
            auto* row = new BoardRowView(m_model, board, this, m_content);
            m_builtProgress.insert(board.id, m_model.translateProgress(board));
            // Done before expandedChanged is connected, so restoring the state does not come back
            // through the handler that records it.
            if (m_expanded.contains(board.id))
                row->setExpanded(true);
            connect(row, &BoardRowView::dragStarted, this, &BoardsTabView::dragBoard);
            connect(row, &BoardRowView::expandedChanged, this, [this, id = board.id](bool expanded) {
                if (expanded)
                    m_expanded.insert(id);
                else
                    m_expanded.remove(id);
            });
            m_boardRows.append(row);
            column->addWidget(row);
        }
        if (sections.gapBeforeItems)
            column->addSpacing(8);
        if (sections.itemsHeader)
            column->addWidget(m_headers.emplace_back(
                new BoardsSectionHeader(QStringLiteral("Items"), int(items.size()), m_content)));
        for (const BoardsTabRules::ItemResult& result : items) {
            auto* row = new BoardItemResultRow(result, m_content);
            // The click holds its own copy of the result, so it opens the item this row shows even
            // if the model's results have changed since.
            connect(row, &BoardItemResultRow::clicked, this, [this, result] { m_model.openItem(result); });
            m_itemRows.append(row);
            column->addWidget(row);
        }
        // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
        column->addStretch(1);
        break;
    }
    }
    // At once, not on the next turn as a layout shows what joins it: the
    // first frame of a tab that shows has its rows.
    if (m_content->isVisible())
        for (QWidget* child : m_content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
    // New rows start without the highlight, so the stored index is applied again. It is a
    // position, not a board: after a reorder it marks whichever row now stands there. The list is
    // not scrolled.
    setHighlightedRow(m_highlighted, false);
}

// Also sets m_sample, which rebuild() has reset to null; the button exists only while this state
// is shown.
QWidget* BoardsTabView::makeEmptyState()
{
    auto* state = new QWidget(m_content);
    state->setObjectName(QStringLiteral("boardsEmptyState"));
    // As tall as the room the tab has, the words and the button kept
    // together in its middle: a fixed minimum height or wide margins would
    // overflow a short picker (banners above, say) into a scroll bar.
    auto* column = new QVBoxLayout(state);
    column->setContentsMargins(40, 16, 40, 16);
    column->setSpacing(16);
    column->addStretch(1);
    auto* words = new EmptyStateView(PickerEmptyState::noBoardsYet, state);
    words->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->addWidget(words);
    m_sample = new SymbolTextButton(QStringLiteral("sparkles"), QStringLiteral("Try sample board"),
                                    SymbolTextButton::Look::accent, state);
    m_sample->setToolTip(QStringLiteral("Loads a small example board so you can see what this looks like"));
    connect(m_sample, &QAbstractButton::clicked, this, [this] {
        if (m_model.callbacks().onTrySample)
            m_model.callbacks().onTrySample();
    });
    column->addWidget(m_sample, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return state;
}

QWidget* BoardsTabView::makeNoMatches()
{
    auto* state = new QWidget(m_content);
    state->setObjectName(QStringLiteral("boardsNoMatches"));
    auto* column = new QVBoxLayout(state);
    column->setContentsMargins(40, 16, 40, 16);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), Theme::metadataText(), 28, 0, state), 0,
                      Qt::AlignHCenter);
    auto* text = new QLabel(BoardsTabRules::noMatchesText(m_model.searchText()), state);
    text->setObjectName(QStringLiteral("noMatchesText"));
    // Shows the typed text as it is: a search for <b> would otherwise be taken as markup.
    text->setTextFormat(Qt::PlainText);
    text->setFont(Theme::font(13));
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Theme::metadataText());
    text->setPalette(palette);
    column->addWidget(text);
    column->addStretch(1);
    return state;
}

// Turns the shared index into a row. With 3 boards and 2 items, 2 is the last board, 3 the first
// item, and 5 or anything negative gives null.
QWidget* BoardsTabView::rowWidget(int index) const
{
    if (index < 0)
        return nullptr;
    if (index < m_boardRows.size())
        return m_boardRows.at(index);
    index -= int(m_boardRows.size());
    return index < m_itemRows.size() ? m_itemRows.at(index) : nullptr;
}

// An index past the last row is stored but marks nothing, which can happen when a rebuild leaves
// fewer rows. An empty one clears the mark from every row, since it equals no position.
void BoardsTabView::setHighlightedRow(std::optional<int> index, bool scrollTo)
{
    m_highlighted = index;
    for (int i = 0; i < m_boardRows.size(); ++i)
        m_boardRows.at(i)->setHighlighted(index == i);
    for (int i = 0; i < m_itemRows.size(); ++i)
        m_itemRows.at(i)->setHighlighted(index == int(m_boardRows.size()) + i);
    if (scrollTo && index)
        if (QWidget* row = rowWidget(*index))
            m_scroll->ensureWidgetVisible(row, 0, 8);
    announceHighlight();
}

QWidget* BoardsTabView::keyboardHome() const
{
    return m_content;
}

namespace {

// A row by what it shows: the same board, or the same item of a board.
QString rowKey(const QWidget* row)
{
    // Rows may be replaced by new widgets for the same content, so they are told apart by ids
    // rather than by pointer. An item's key includes its board's id.
    if (const auto* board = qobject_cast<const BoardRowView*>(row))
        return board->board().id.toString();
    if (const auto* item = qobject_cast<const BoardItemResultRow*>(row))
        return item->result().board.id.toString() + item->result().item.id.toString();
    // A null row ends here too, so "no row" has the empty key.
    return {};
}

void tell(QWidget* target, QAccessible::Event type)
{
    QAccessibleEvent event(target, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

// Keeps two records: the selected row, told whether or not the list has focus, and the focused
// row, told only while it has. Both compare keys, so a rebuild that puts a new widget in place of
// the same row says nothing.
void BoardsTabView::announceHighlight()
{
    if (!QAccessible::isActive())
        return;
    QWidget* row = m_highlighted ? rowWidget(*m_highlighted) : nullptr;
    const QString key = rowKey(row);
    if (key != m_selectedKey) {
        m_selectedKey = key;
        // The old row may have been deleted by a rebuild; the pointer is then null and there is
        // nothing to tell.
        if (m_selectedRow && m_selectedRow != row)
            tell(m_selectedRow, QAccessible::SelectionRemove);
        m_selectedRow = row;
        if (row)
            tell(row, QAccessible::SelectionAdd);
    }
    if (!m_content->hasFocus()) {
        // Forgetting the key makes the next arrival of focus count as coming in, so the row is
        // told again even if it is the same.
        m_toldKey.reset();
        return;
    }
    if (m_toldKey == key)
        return;
    // No key at all means the list just got the focus, while an empty key means it was told that
    // no row is highlighted. Losing the highlight with focus on the list therefore tells of the
    // list itself.
    const bool cameIn = !m_toldKey;
    m_toldKey = key;
    // Coming in, Qt tells of the list itself.
    if (row)
        tell(row, QAccessible::Focus);
    else if (!cameIn)
        tell(m_content, QAccessible::Focus);
}

QList<QAbstractButton*> BoardsTabView::keyboardButtons() const
{
    QList<QAbstractButton*> out;
    // In the order they stand on screen. The sample button is null unless the empty state is
    // shown.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_sample), static_cast<QAbstractButton*>(m_newBoard),
                                    static_cast<QAbstractButton*>(m_import)})
        if (button && button->isVisible() && button->isEnabled())
            out.append(button);
    return out;
}

namespace {

// Goes by the rows' own mark, so a highlight on an item row gives null, and the row button
// functions below then do nothing.
BoardRowView* highlightedBoard(const QList<BoardRowView*>& rows)
{
    for (BoardRowView* row : rows)
        if (row->isHighlighted())
            return row;
    return nullptr;
}

} // namespace

bool BoardsTabView::rowButtonHasKeyboard() const
{
    const BoardRowView* row = highlightedBoard(m_boardRows);
    const QWidget* focus = QApplication::focusWidget();
    return row && focus && row->keyboardButtons().contains(focus);
}

bool BoardsTabView::stepRowButton(int step)
{
    BoardRowView* row = highlightedBoard(m_boardRows);
    if (!row)
        return false;
    const QList<QAbstractButton*> buttons = row->keyboardButtons();
    // -1 when the focus is on none of these buttons, which stands for being on the row itself.
    // With 3 buttons, step 1 goes from -1 to 0 and stops at 2; step -1 goes from 0 to -1, the
    // list, and from the row gives -2, which is refused.
    const int at = int(buttons.indexOf(QApplication::focusWidget()));
    const int next = at + step;
    if (next >= buttons.size() || (next < 0 && at < 0))
        return false;
    // Lets styles draw the focus mark as they do after a Tab press, since this focus is set from
    // code.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    if (next < 0)
        m_content->setFocus(Qt::OtherFocusReason);
    else
        buttons.at(next)->setFocus(Qt::OtherFocusReason);
    return true;
}

// Does nothing when the focus is elsewhere, so it never pulls the keyboard away from another
// widget.
void BoardsTabView::leaveRowButtons()
{
    if (rowButtonHasKeyboard())
        m_content->setFocus(Qt::OtherFocusReason);
}

void BoardsTabView::openHighlightedRowMenu()
{
    BoardRowView* row = highlightedBoard(m_boardRows);
    for (BoardRowView* each : std::as_const(m_boardRows))
        if (!row && each->isHovering())
            row = each;
    if (!row && !m_boardRows.isEmpty())
        row = m_boardRows.first();
    if (!row)
        return;
    // Scrolled into view first, as the menu opens at the row.
    m_scroll->ensureWidgetVisible(row, 0, 8);
    row->showMenuAtRow();
}

void BoardsTabView::removeHighlightedRow()
{
    if (BoardRowView* row = highlightedBoard(m_boardRows))
        m_model.requestDelete(row->board());
}

// Only watches: each event still goes on to the base class. On focus out the list has already lost
// the focus, so announceHighlight just forgets what it told.
bool BoardsTabView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::FocusIn)
        // After Qt has told of the list itself.
        QTimer::singleShot(0, this, &BoardsTabView::announceHighlight);
    else if (watched == m_content && event->type() == QEvent::FocusOut)
        announceHighlight();
    return QWidget::eventFilter(watched, event);
}

void BoardsTabView::dragBoard(const Board& board, const QPoint& hotSpot)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(BoardListDrag::makeMimeData(board));
    const QColor color = board.accentColor ? accentColorValue(*board.accentColor) : Theme::accent();
    drag->setPixmap(dragPreview(board, color, devicePixelRatioF()));
    // Both 12s are the preview's shadow margin. A grab 15 into the row lands 15 into the capsule,
    // one at 200 lands at 40, which is still inside even the narrowest capsule, 41 wide for an
    // empty name.
    drag->setHotSpot(QPoint(12 + qMin(hotSpot.x(), 40), 12 + 10));
    m_model.drag().begin(board.id);
    // Holds back rebuilds while exec runs its own event loop, in which model changes still arrive.
    m_dragging = true;
    // The view or the model may be destroyed during exec, so neither is touched afterwards without
    // a check. The model comes first, since its drag must end even when this view is gone.
    QPointer<BoardsTabView> self(this);
    QPointer<BoardsTabModel> model(&m_model);
    drag->exec(Qt::MoveAction);
    // However the drag ended, it reorders nothing any more.
    if (model)
        model->drag().end();
    if (!self)
        return;
    m_dragging = false;
    // Makes up for changes that came during the drag.
    rebuildIfDue();
}

// Runs for both a new question and an answered one. Any dialog present is taken down first, and a
// new one is made only if the model names a board.
void BoardsTabView::showDeleteDialog()
{
    const std::optional<Board> board = m_model.deleteConfirmBoard();
    if (BoardDeleteDialog* going = std::exchange(m_deleteDialog, nullptr)) {
        const QWidget* focus = QApplication::focusWidget();
        // Answered: the keyboard goes back where it was when asked, or to
        // the list when that went with the board; before the question
        // goes, or it would fall to the window for a moment, and a screen
        // reader would say so.
        if (!board && focus && (focus == going || going->isAncestorOf(focus))) {
            QWidget* back = m_focusBeforeQuestion;
            // The old widget may have been deleted, or taken out of the tab by a rebuild along
            // with its board's row.
            if (!back || !back->isVisible() || !back->isEnabled() || !isAncestorOf(back))
                back = m_content;
            if (back->isVisible())
                back->setFocus(Qt::OtherFocusReason);
        }
        going->hide();
        // Deleted later because the dialog's own cancelled or confirmed signal may still be
        // running further up the stack.
        going->deleteLater();
    }
    if (!board) {
        m_focusBeforeQuestion = nullptr;
        return;
    }
    // Only a widget within the tab is remembered. With none, the list gets the keyboard after the
    // answer.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        m_focusBeforeQuestion = focus;
    m_deleteDialog = new BoardDeleteDialog(board->name, this);
    // The dialog is in no layout; resizeEvent keeps it covering the whole tab.
    m_deleteDialog->setGeometry(rect());
    connect(m_deleteDialog, &BoardDeleteDialog::cancelled, &m_model, &BoardsTabModel::cancelDelete);
    connect(m_deleteDialog, &BoardDeleteDialog::confirmed, &m_model, &BoardsTabModel::confirmDelete);
    m_deleteDialog->show();
    m_deleteDialog->raise();
    // The question has the keyboard, so a screen reader reads it and
    // Escape reaches it, as the board panel's questions do.
    if (isVisible())
        m_deleteDialog->setFocus(Qt::OtherFocusReason);
}

void BoardsTabView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first show builds the first rows, as the constructor left a rebuild due.
    rebuildIfDue();
}

void BoardsTabView::hideEvent(QHideEvent* event)
{
    // Leaving the tab takes the question with it, unanswered.
    m_model.cancelDelete();
    QWidget::hideEvent(event);
}

void BoardsTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_deleteDialog)
        m_deleteDialog->setGeometry(rect());
}

} // namespace quorvane

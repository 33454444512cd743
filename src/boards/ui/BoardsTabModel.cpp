/*
 * Works out the tab's rows from the library's boards and the search text each time it is asked,
 * rather than keeping a list of them. A change in the library, an answer from the item search or a
 * new search text comes out as contentChanged(), after which a view reads everything again. Row
 * actions go to the library or to a callback, and a callback that is not set is skipped. Deleting
 * takes two steps, a request that is remembered and then a confirmation or a cancel.
 */
#include "boards/ui/BoardsTabModel.h"

#include "boards/ui/BoardsTabLibrary.h"
#include "ai/SnippetTranslateProgress.h"

namespace quorvane {

BoardsTabModel::BoardsTabModel(BoardsTabLibrary& library, Callbacks callbacks, QObject* parent)
    : QObject(parent), m_library(library), m_callbacks(std::move(callbacks))
{
    connect(&library, &BoardsTabLibrary::changed, this, &BoardsTabModel::contentChanged);
    connect(&m_search, &BoardsTabSearch::answered, this, &BoardsTabModel::contentChanged);
}

void BoardsTabModel::setSearchText(const QString& text)
{
    // The same text again sends no signal, which spares the views a needless rebuild.
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT contentChanged();
}

QList<Board> BoardsTabModel::filteredBoards() const
{
    return BoardsTabRules::filteredBoards(m_library.boards(), m_searchText);
}

QList<BoardsTabRules::ItemResult> BoardsTabModel::itemResults() const
{
    return m_search.results(m_library.boards(), m_searchText);
}

bool BoardsTabModel::isSearching() const
{
    // The search starts when its items are first asked for.
    itemResults();
    return m_search.isSearching();
}

BoardsTabRules::Sections BoardsTabModel::sections() const
{
    // Still being read: no rows yet, but no empty library either.
    if (!m_library.isLoaded())
        return {BoardsTabRules::Content::results};
    // Emptiness is taken from the unfiltered list, which tells a library without boards from a
    // search without matches.
    return BoardsTabRules::sections(m_library.boards().isEmpty(), int(filteredBoards().size()),
                                    int(itemResults().size()));
}

std::optional<QString> BoardsTabModel::translateProgress(const Board& board) const
{
    return BoardsTabRules::translateProgressLine(board, m_library.translatingBoard(), &languageDisplayName);
}

int BoardsTabModel::rowCount() const
{
    if (m_library.boards().isEmpty())
        return 0;
    return int(filteredBoards().size() + itemResults().size());
}

bool BoardsTabModel::openRow(int index)
{
    if (index < 0 || m_library.boards().isEmpty())
        return false;
    const QList<Board> boards = filteredBoards();
    if (index < boards.size()) {
        openBoard(boards.at(index));
        return true;
    }
    const QList<BoardsTabRules::ItemResult> items = itemResults();
    // Past the boards the index counts into the items. With 3 boards and 2 items, row 4 becomes
    // item 1, the second one, and row 5 becomes 2, which is out of range and opens nothing.
    index -= int(boards.size());
    if (index >= items.size())
        return false;
    openItem(items.at(index));
    return true;
}

void BoardsTabModel::openBoard(const Board& board)
{
    if (m_callbacks.onOpenBoard)
        m_callbacks.onOpenBoard(board);
}

void BoardsTabModel::openItem(const BoardsTabRules::ItemResult& result)
{
    if (m_callbacks.onOpenBoardItem)
        m_callbacks.onOpenBoardItem(result.board, result.item);
    else
        openBoard(result.board);
}

void BoardsTabModel::renameBoard(const Board& board, const QString& name)
{
    if (m_callbacks.onRenameBoard)
        m_callbacks.onRenameBoard(board, name);
}

void BoardsTabModel::togglePinned(const Board& board) { m_library.togglePinned(board.id); }

void BoardsTabModel::setAccentColor(const Board& board, const std::optional<BoardAccentColor>& color)
{
    m_library.setAccentColor(board.id, color);
}

void BoardsTabModel::requestDelete(const Board& board)
{
    // A copy of the board, so its name stays at hand for the notice; a second request replaces the
    // first.
    m_deleteConfirm = board;
    Q_EMIT deleteConfirmChanged();
}

void BoardsTabModel::cancelDelete()
{
    // With no question open there is nothing to close, and no signal goes out.
    if (!m_deleteConfirm)
        return;
    m_deleteConfirm.reset();
    Q_EMIT deleteConfirmChanged();
}

void BoardsTabModel::confirmDelete()
{
    if (!m_deleteConfirm)
        return;
    // Copied out because deleting may signal a change, and a listener could clear m_deleteConfirm
    // before the notice needs the name.
    const Board asked = *m_deleteConfirm;
    // The library as it is now: another window may have removed the board
    // while the question was open.
    const QList<Board> boards = m_library.boards();
    const bool present = std::any_of(boards.begin(), boards.end(), [&](const Board& b) { return b.id == asked.id; });
    if (present) {
        m_library.deleteBoard(asked.id);
        if (m_callbacks.showToast)
            m_callbacks.showToast(BoardsTabRules::deletedNotice(asked.name));
    }
    // Cleared before the signal, so listeners already find the question closed. This happens also
    // when the board was gone.
    m_deleteConfirm.reset();
    Q_EMIT deleteConfirmChanged();
}

bool BoardsTabModel::dropOn(const QMimeData* data, bool fromOwnList, const QUuid& target)
{
    // The drag state judges the drop; the library is touched only when it says the boards are to
    // be reordered.
    const BoardListDrag::Drop drop = m_drag.drop(data, fromOwnList, target);
    if (drop.reorder)
        m_library.reorderBoard(drop.source, target);
    return drop.reorder;
}

} // namespace quorvane

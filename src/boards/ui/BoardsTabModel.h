#pragma once

#include "boards/ui/BoardListDrag.h"
#include "boards/ui/BoardsTabRules.h"
#include "boards/ui/BoardsTabSearch.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace quorvane {

class BoardsTabLibrary;

// The state and rules of the picker's Boards tab for one showing of the
// picker: the search, the rows it lists, the board awaiting the delete
// question, and the board being dragged. The tab deletes boards itself
// (after asking) and sends pins, colours and moves straight to the library;
// everything else goes to the picker through the callbacks.
//
// The keyboard reaches the listed rows in order: the boards, then the items.
class BoardsTabModel : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const Board&)> onOpenBoard;
        // May be absent: an item then opens its board.
        std::function<void(const Board&, const BoardItem&)> onOpenBoardItem;
        std::function<void(const Board&, const QString&)> onRenameBoard;
        std::function<void()> onCreateNew;
        std::function<void()> onImportBoard;
        std::function<void(const Board&)> onDuplicateBoard;
        std::function<void(const Board&)> onExportBoard;
        // Absent while boards cannot be translated: the rows offer no
        // translation then.
        std::function<void(const Board&, const QString&)> onTranslateBoard;
        QStringList translateFavorites;
        std::function<void()> onTrySample;
        // The settings, where translation languages are kept.
        std::function<void()> onManageLanguages;
        std::function<void(const QString&)> showToast;
    };

    BoardsTabModel(BoardsTabLibrary& library, Callbacks callbacks, QObject* parent = nullptr);

    const Callbacks& callbacks() const { return m_callbacks; }
    // What the tab offers changed (translation turned on, say).
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    BoardsTabLibrary& library() const { return m_library; }

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    QList<Board> filteredBoards() const;
    // The items found, as the last search answered (see BoardsTabSearch:
    // a long library's texts are looked through off the GUI thread).
    QList<BoardsTabRules::ItemResult> itemResults() const;
    // A search over long texts is under way; its answer changes the content.
    bool isSearching() const;
    BoardsTabRules::Sections sections() const;
    std::optional<QString> translateProgress(const Board& board) const;

    // --- The keyboard's rows: boards, then items ---------------------------

    int rowCount() const;
    // Opens the board or the item of row `index`; false when there is none.
    bool openRow(int index);
    void openBoard(const Board& board);
    void openItem(const BoardsTabRules::ItemResult& result);

    // --- Row actions ---------------------------------------------------------

    void renameBoard(const Board& board, const QString& name);
    void togglePinned(const Board& board);
    void setAccentColor(const Board& board, const std::optional<BoardAccentColor>& color);
    bool canTranslate() const { return bool(m_callbacks.onTranslateBoard); }

    // --- Deleting, after a question -----------------------------------------

    // Opens the question for this board.
    void requestDelete(const Board& board);
    std::optional<Board> deleteConfirmBoard() const { return m_deleteConfirm; }
    void cancelDelete();
    // "Delete": the board goes when the library still has it, with a
    // notice under the name it had when asked; the question closes.
    void confirmDelete();

    // --- Reordering by drag --------------------------------------------------

    BoardListDrag& drag() { return m_drag; }
    // A drop on the row of `target`; true when it moved a board.
    bool dropOn(const QMimeData* data, bool fromOwnList, const QUuid& target);

Q_SIGNALS:
    // What the tab lists may have changed.
    void contentChanged();
    void deleteConfirmChanged();

private:
    BoardsTabLibrary& m_library;
    Callbacks m_callbacks;
    QString m_searchText;
    // Asked by const readers; it only remembers answers.
    mutable BoardsTabSearch m_search;
    std::optional<Board> m_deleteConfirm;
    BoardListDrag m_drag;
};

} // namespace quorvane

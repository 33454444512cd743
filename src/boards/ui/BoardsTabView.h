#pragma once

#include "boards/Board.h"
#include "boards/ui/BoardDeleteDialog.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class BoardItemResultRow;
class BoardRowView;
class BoardsTabModel;
class SymbolTextButton;

// The picker's Boards tab: the boards (pinned first) and, while searching,
// the items found, in a scrolling list; the empty state with the sample
// board while the library is empty; "No boards match" when a search finds
// nothing; "New Board" and "Import Board…" below; and the delete question
// over everything while it is asked.
//
// The list is rebuilt from the model whenever what it shows changes, while
// it shows (a hidden tab is rebuilt when it shows again), but never while
// one of its rows is being dragged: the drag's source must live until the
// drag is over. A rebuild keeps the row of each board that
// shows as it did (the same widget, with its keyboard and its screen
// reader's place) and makes rows only for the boards that changed or came.
class BoardsTabView : public QWidget {
    Q_OBJECT
public:
    explicit BoardsTabView(BoardsTabModel& model, QWidget* parent = nullptr);

    BoardsTabModel& model() const { return m_model; }

    // The rows as shown: the boards, then the items.
    QList<BoardRowView*> boardRows() const { return m_boardRows; }
    QList<BoardItemResultRow*> itemRows() const { return m_itemRows; }
    BoardRowView* boardRow(const QUuid& id) const;
    QWidget* emptyState() const { return m_emptyState; }
    QWidget* noMatchesState() const { return m_noMatches; }
    QList<QWidget*> sectionHeaders() const { return m_headers; }
    SymbolTextButton* newBoardButton() const { return m_newBoard; }
    SymbolTextButton* importButton() const { return m_import; }
    SymbolTextButton* sampleButton() const { return m_sample; }
    BoardDeleteDialog* deleteDialog() const { return m_deleteDialog; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // The keyboard's row (boards, then items), or none.
    void setHighlightedRow(std::optional<int> index, bool scrollTo);
    // What holds the keyboard while the keys move through the rows; the
    // keyboard's row is then its focused one to a screen reader.
    QWidget* keyboardHome() const;
    // The buttons below the rows (and the empty state's), as the keyboard
    // moves among them.
    QList<QAbstractButton*> keyboardButtons() const;
    // The keyboard on the highlighted board row's buttons: onto the next
    // (step 1; from the row, the first) or back (step -1; from the first,
    // to the row). False when the keyboard stays where it was.
    bool stepRowButton(int step);
    // A button of the highlighted row has the keyboard.
    bool rowButtonHasKeyboard() const;
    // The keyboard goes back from a row's button to the rows.
    void leaveRowButtons();
    // The menu of the board row the keyboard (else the pointer) is on,
    // else of the first, at the row, its first entry active.
    void openHighlightedRowMenu();
    // Asks to delete the highlighted board, as its delete button does.
    void removeHighlightedRow();

    // Runs the drag of a board row (its exec blocks until the drop).
    void dragBoard(const Board& board, const QPoint& hotSpot);

    // Rebuilds now, when a rebuild is due, the tab shows and no drag runs.
    void rebuildIfDue();

    // The picker shows again: the list up to date at once, at its top,
    // its boards folded and none being renamed, as in a tab made anew.
    void startShowing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void showDeleteDialog();
    QWidget* rowWidget(int index) const;
    // Tells a screen reader of the keyboard's row once it changed.
    void announceHighlight();
    QWidget* makeEmptyState();
    QWidget* makeNoMatches();

    BoardsTabModel& m_model;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    SymbolTextButton* m_newBoard;
    SymbolTextButton* m_import;
    SymbolTextButton* m_sample = nullptr;
    QWidget* m_emptyState = nullptr;
    QWidget* m_noMatches = nullptr;
    QList<QWidget*> m_headers;
    QList<BoardRowView*> m_boardRows;
    QList<BoardItemResultRow*> m_itemRows;
    QPointer<BoardDeleteDialog> m_deleteDialog;
    // What had the keyboard when the delete question came, to have it back.
    QPointer<QWidget> m_focusBeforeQuestion;
    QSet<QUuid> m_expanded;
    std::optional<int> m_highlighted;
    // The keyboard's row as a screen reader was last told it, by what it
    // shows (rows are made anew on every rebuild).
    QString m_selectedKey;
    QPointer<QWidget> m_selectedRow;
    std::optional<QString> m_toldKey;
    // What each board's row showed of a translation under way when it was
    // made: a row stays only while that is unchanged too.
    QHash<QUuid, std::optional<QString>> m_builtProgress;
    // Every row goes at the next rebuild (their colours are the old
    // appearance's).
    bool m_remakeAll = false;
    bool m_dragging = false;
    bool m_rebuildDue = false;
    bool m_rebuildQueued = false;
};

} // namespace quorvane

#pragma once

#include "boards/BoardItem.h"
#include "boards/BoardRowPlaces.h"
#include "boards/BoardSession.h"
#include "boards/ui/BoardItemSearch.h"
#include "boards/ui/TallListScale.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace quorvane {

class BoardAssetThumbnail;
class BoardItemRow;
class BoardPanelState;
class BoardRowsBox;
class PanelSymbolButton;
class UserDefaults;

// The scrolling list of the open board: the one-time hotkey tip, the
// search field (from five items on, or while a query is typed), the rows
// of the items that match, the line for a search that finds nothing, and
// the add row at the end.
//
// Rows are widgets of their own, so only those in and near view exist:
// they are made as they scroll into reach and go as they leave it, while
// the rest of the list keeps its place by the heights rows had (or an
// estimate), kept with running totals (BoardRowPlaces). The list follows
// each change of the board by what changed (BoardSession::lastChange()):
// one item added, edited, removed or moved costs the same on a board of
// half a million items as on one of ten, and so does the end of a long
// add. A search of a long board runs on a worker (BoardItemSearch), the
// rows shown staying until its answer.
class BoardItemListView : public QScrollArea {
    Q_OBJECT
public:
    BoardItemListView(BoardPanelState& state, UserDefaults& defaults, BoardAssetThumbnail& thumbnails,
                      QWidget* parent = nullptr);

    // Shows an item's preview window; without it the rows offer none.
    void setPreviewHandler(std::function<void(const BoardItem&)> showPreview);

    QLineEdit* searchField() const { return m_searchField; }
    QWidget* hintBanner() const { return m_hint; }
    QWidget* searchBar() const { return m_searchBar; }
    QLabel* noMatchLabel() const { return m_noMatch; }
    // The rows there are (those of matching items in and near view), in
    // order; none for an item far out of view.
    QList<BoardItemRow*> rows() const { return m_rows; }
    BoardItemRow* rowFor(const QUuid& id) const { return m_rowById.value(id); }
    // The items the search shows, each with or without a row.
    qsizetype shownItemCount() const { return m_places.shownCount(); }
    // A search of a long board is being answered by a worker.
    bool isSearching() const { return m_search.isSearching(); }
    // Where the keyboard goes when the panel is handed it: the search
    // field when there is one, else the first row in view.
    QWidget* keyboardEntry() const;

    static inline const QString hintSeenKey = QStringLiteral("boardHasSeenHotkeyHint");

    // The row that stands for the list in the Tab order: the one with the
    // keyboard, else the last that had it, else the first in view.
    BoardItemRow* tabStopRow() const { return rowFor(m_tabStop); }

Q_SIGNALS:
    void addTextRequested();
    void addFileRequested();
    void editRequested(const QUuid& itemId);
    void dragStarted();
    // Escape in the empty search: the panel's own Escape.
    void escapePressed();
    // Something a screen reader is to read out (and the panel shows): an
    // item moved from the keyboard, with the key that pastes it now.
    void announcement(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Up and Down move the focus from row to row, and between the search
    // field and the first row.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the keyboard was in the list before a change.
    struct FocusBefore {
        BoardItemRow* row = nullptr;
        std::optional<qsizetype> position; // its shown position
        bool searchHadKeyboard = false;
    };
    FocusBefore focusBefore() const;
    // The board changed as its session's lastChange() says: the places
    // follow, then the rows.
    void followBoard();
    void followSearch();
    void applySearch(const QString& query, const std::vector<bool>& shown);
    // The rows follow the places: each row's item is found at its new
    // index (`newIndex` tells it, or none when the item went or changed),
    // the rows of items no longer shown as they were go.
    void syncRows(const FocusBefore& before, const std::function<std::optional<int>(const BoardItemRow*)>& newIndex);
    // Makes the rows in reach, lets go of the others and places them all.
    void layoutRows();
    void layoutRowsOnce();
    void reachOutAfterFirstFrame();
    BoardItemRow* makeRow(int index);
    int rowHeight(BoardItemRow* row) const;
    // The list's height in the box, which a widget cannot make taller than
    // QWIDGETSIZE_MAX (see TallListScale).
    TallListScale scale() const;
    int boxHeight() const;
    // The place in the whole list of the box's `y`, and back (the same but
    // for a list past the widget limit).
    qint64 listYAt(int boxY) const;
    int boxYOf(qint64 listY) const;
    void updateRows();
    void updateTabStop();
    void refreshChrome();
    void focusItem(const QUuid& id);
    // Moves the item past the item shown before (-1) or after (1) it and
    // keeps the keyboard on it.
    void moveShownItem(const QUuid& id, int step);
    // Scrolls the shown item at `position` into view and gives its row the focus.
    void focusShownAt(qsizetype position);
    qsizetype shownPositionOf(const QUuid& id) const;
    // The top of the shown item at `position` in the box.
    int boxTopOf(qsizetype position) const;
    QWidget* makeHint();
    QWidget* makeSearchBar();
    QWidget* makeAddRow();

    BoardPanelState& m_state;
    UserDefaults& m_defaults;
    BoardAssetThumbnail& m_thumbnails;
    std::function<void(const BoardItem&)> m_showPreview;
    QWidget* m_content;
    QWidget* m_hint = nullptr;
    QWidget* m_searchBar = nullptr;
    QLineEdit* m_searchField = nullptr;
    PanelSymbolButton* m_clearSearch = nullptr;
    BoardRowsBox* m_rowsBox;
    QLabel* m_noMatch;
    BoardRowPlaces m_places;            // every item: shown or not, its height
    QString m_query;                    // the search the places show
    BoardItemSearch m_search;
    bool m_changedWhileSearching = false;
    QList<BoardItemRow*> m_rows;        // the rows there are, in order
    QHash<QUuid, BoardItemRow*> m_rowById;
    int m_measuredWidth = -1;
    QSet<QUuid> m_expanded;             // kept while their rows are away
    QUuid m_tabStop;
    bool m_remakeAll = false; // every row goes at the next sync
    bool m_laying = false;
    bool m_inViewOnly = true; // until the first frame is painted
    bool m_layoutAgain = false;
};

} // namespace quorvane

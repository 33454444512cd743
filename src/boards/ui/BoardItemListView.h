#pragma once

#include "boards/BoardItem.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QUuid>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quorvane {

class BoardItemRow;
class BoardPanelState;
class PanelSymbolButton;
class UserDefaults;

// The scrolling list of the open board: the one-time hotkey tip, the
// search field (from five items on, or while a query is typed), one row
// per item that matches, the line for a search that finds nothing, and the
// add row at the end.
class BoardItemListView : public QScrollArea {
    Q_OBJECT
public:
    BoardItemListView(BoardPanelState& state, UserDefaults& defaults, QWidget* parent = nullptr);

    // Shows an item's preview window; without it the rows offer none.
    void setPreviewHandler(std::function<void(const BoardItem&)> showPreview);

    QLineEdit* searchField() const { return m_searchField; }
    QWidget* hintBanner() const { return m_hint; }
    QWidget* searchBar() const { return m_searchBar; }
    QLabel* noMatchLabel() const { return m_noMatch; }
    // The rows shown, in order, keyed by item id.
    QList<BoardItemRow*> rows() const { return m_rows; }
    BoardItemRow* rowFor(const QUuid& id) const { return m_rowById.value(id); }

    static inline const QString hintSeenKey = QStringLiteral("boardHasSeenHotkeyHint");

Q_SIGNALS:
    void addTextRequested();
    void addFileRequested();
    void editRequested(const QUuid& itemId);
    void dragStarted();

private:
    void rebuildRows();
    void updateRows();
    void refreshChrome();
    void focusItem(const QUuid& id);
    QWidget* makeHint();
    QWidget* makeSearchBar();
    QWidget* makeAddRow();

    BoardPanelState& m_state;
    UserDefaults& m_defaults;
    std::function<void(const BoardItem&)> m_showPreview;
    QWidget* m_content;
    QWidget* m_hint = nullptr;
    QWidget* m_searchBar = nullptr;
    QLineEdit* m_searchField = nullptr;
    PanelSymbolButton* m_clearSearch = nullptr;
    QWidget* m_rowsBox;
    QVBoxLayout* m_rowsLayout;
    QLabel* m_noMatch;
    QList<BoardItemRow*> m_allRows; // one per item of the board
    QList<BoardItem> m_builtItems;  // the items the rows were made for
    QList<BoardItemRow*> m_rows;    // those the search shows
    QHash<QUuid, BoardItemRow*> m_rowById;
};

} // namespace quorvane

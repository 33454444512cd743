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

class BoardPanelState;
class PanelSymbolButton;
class UserDefaults;

// What the list gives each row: its item and position in the whole board,
// the selection, and what the row's clicks and edits call.
struct BoardRowContext {
    int index = 0;
    BoardItem item;
    std::optional<int> lastPastedIndex;
    bool isSelected = false;
    bool isMultiSelectMode = false;
    QSet<QUuid> selectedItemIDs;
    std::function<void()> onPaste;         // a plain click outside multi-select mode
    std::function<void()> onToggleSelect;  // Ctrl+click, or any click in multi-select mode
    std::function<void()> onEditRequested;
    std::function<void()> onDragStart;
    std::function<void(const QString&)> onCommitInlineEdit;
};

// The scrolling list of the open board: the one-time hotkey tip, the
// search field (from five items on, or while a query is typed), one row
// per item that matches, the line for a search that finds nothing, and the
// add row at the end.
class BoardItemListView : public QScrollArea {
    Q_OBJECT
public:
    using RowFactory = std::function<QWidget*(const BoardRowContext&, QWidget* parent)>;

    BoardItemListView(BoardPanelState& state, UserDefaults& defaults, QWidget* parent = nullptr);

    // Rows are made by `factory`; a plain row of the panel's own by default.
    void setRowFactory(RowFactory factory);

    QLineEdit* searchField() const { return m_searchField; }
    QWidget* hintBanner() const { return m_hint; }
    QWidget* searchBar() const { return m_searchBar; }
    QLabel* noMatchLabel() const { return m_noMatch; }
    // The rows shown, in order, keyed by item id.
    QList<QWidget*> rows() const { return m_rows; }
    QWidget* rowFor(const QUuid& id) const { return m_rowById.value(id); }

    static inline const QString hintSeenKey = QStringLiteral("boardHasSeenHotkeyHint");

Q_SIGNALS:
    void addTextRequested();
    void editRequested(const QUuid& itemId);
    void dragStarted();

private:
    void rebuildRows();
    void refreshChrome();
    void focusItem(const QUuid& id);
    void pasteRow(int index);
    QWidget* makeHint();
    QWidget* makeSearchBar();
    QWidget* makeAddRow();

    BoardPanelState& m_state;
    UserDefaults& m_defaults;
    RowFactory m_factory;
    QWidget* m_content;
    QWidget* m_hint = nullptr;
    QWidget* m_searchBar = nullptr;
    QLineEdit* m_searchField = nullptr;
    PanelSymbolButton* m_clearSearch = nullptr;
    QWidget* m_rowsBox;
    QVBoxLayout* m_rowsLayout;
    QLabel* m_noMatch;
    QList<QWidget*> m_rows;
    QHash<QUuid, QWidget*> m_rowById;
};

} // namespace quorvane

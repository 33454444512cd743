#pragma once

#include "picker/PickerLists.h"
#include "picker/PickerListsMemo.h"

#include <QLocale>
#include <QObject>
#include <QUuid>

namespace quorvane {

class BoardsTabModel;
class ClipboardManager;
class PickerDialogLayers;
class PickerNavState;

// What the picker's lists show and which of their rows stand out: the
// search, the rows it leaves, the pointer's and the keyboard's row, and the
// multi-selection of history items.
class PickerListState : public QObject {
    Q_OBJECT
public:
    PickerListState(ClipboardManager& manager, PickerNavState& navState, const PickerDialogLayers& dialogs,
                    QObject* parent = nullptr);

    void setLocale(const QLocale& locale) { m_locale = locale; }
    const QLocale& locale() const { return m_locale; }

    void setBoardsTab(BoardsTabModel* boardsTab);
    BoardsTabModel* boardsTab() const { return m_boardsTab; }
    int boardsRowCount() const;
    bool openBoardsRow(int index);

    // --- Search and rows ---
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    PickerLists lists() const;
    NavigableRows navigableRows() const;
    QString navListSignature() const;
    void chooseTab(PickerTab tab);
    void syncVisibleRowCount();
    void appeared();
    // The history, the pins, the snippets or the tab changed.
    void contentChanged();
    // A new showing: no search, no chosen items, no pin under the pointer.
    void startOver();
    // The picker went: until its next showing, a change of the lists only
    // says so (rowsChanged), with nothing filtered or counted, and nothing
    // kept of the history. A search left from the showing would otherwise
    // filter the whole history at each copy, for nobody.
    void hidden();

    // --- Pointer ---
    void pointerEnteredRow(int index);
    void rowMovedUnderPointer(int index);
    void pointerLeftRows();
    // The keyboard's highlight goes to navigable row `index` and is what
    // Return pastes, wherever the pointer rests: after a tool's result,
    // whether the tool was chosen by the keys, the pointer or a screen
    // reader. The pointer takes it back only by moving.
    void highlightForKeys(int index);
    bool hoveredPinned() const { return m_hoveredPinned; }
    bool isKeyboardHighlighted(int navigableIndex) const;

    // --- Multi-selection ---
    const QList<QUuid>& selectedIds() const { return m_selectedIds; }
    QList<ClipboardItem> selectedItems() const;
    void toggleSelection(const QUuid& id);
    void selectAll();
    int selectionOrder(const QUuid& id) const;
    void deselectAll();
    // The item left the history: it leaves the selection too.
    void dropFromSelection(const QUuid& id);

Q_SIGNALS:
    void searchTextChanged(const QString& text);
    void rowsChanged();
    void selectionChanged();
    void highlightChanged();

private:
    void showInitialTab();
    void hoverRow(int index, bool pointerMoved);

    ClipboardManager& m_manager;
    PickerNavState& m_navState;
    const PickerDialogLayers& m_dialogs;
    QLocale m_locale;
    QString m_searchText;
    mutable PickerListsMemo m_listsMemo;
    QList<QUuid> m_selectedIds;
    bool m_hoveredPinned = false;
    bool m_hidden = false;
    QString m_lastSignature;
    BoardsTabModel* m_boardsTab = nullptr;
};

} // namespace quorvane

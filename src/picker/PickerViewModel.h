#pragma once

#include "picker/ClearToast.h"
#include "picker/PickerDialogLayers.h"
#include "picker/PickerKeyAction.h"
#include "picker/PickerLists.h"

#include <QLocale>
#include <QObject>
#include <QUuid>
#include <functional>

namespace quorvane {

class ClipboardManager;
class PickerNavState;

// The state and rules of one showing of the picker: the search, the rows
// it leaves, the multi-selection, the inline layers, and what each key
// action does with them. The picker window builds a fresh one for every
// showing, so all of it starts over each time the picker opens; only the
// navigation state is shared with the window and outlives it.
//
// The view draws what this holds and forwards the user's gestures here.
class PickerViewModel : public QObject {
    Q_OBJECT
public:
    // The window's hand-offs (see PickerWindow).
    struct Callbacks {
        std::function<void(const ClipboardItem&)> onSelect;
        std::function<void(const QList<ClipboardItem>&)> onPasteMultiple;
        std::function<void(const QList<ClipboardItem>&)> onMerge;
        std::function<void(const QList<ClipboardItem>&)> onPasteQueue;
        std::function<void(const QList<ClipboardItem>&)> onMakeBoard;
        std::function<void()> onDismiss;
        std::function<void()> onOpenSettings;
    };

    PickerViewModel(ClipboardManager& manager, PickerNavState& navState, Callbacks callbacks,
                    QObject* parent = nullptr);

    ClipboardManager& manager() const { return m_manager; }
    PickerNavState& navState() const { return m_navState; }
    const Callbacks& callbacks() const { return m_callbacks; }
    PickerDialogLayers& dialogs() { return m_dialogs; }
    ClearToast& clearToast() { return m_clearToast; }

    // Matching follows this locale's case rules (the user's by default).
    void setLocale(const QLocale& locale) { m_locale = locale; }

    // --- Search and rows -------------------------------------------------

    QString searchText() const { return m_searchText; }
    // A new query puts the keyboard highlight on the first row while there
    // is text, and hides it once the field is empty again.
    void setSearchText(const QString& text);

    PickerLists lists() const;
    NavigableRows navigableRows() const;
    QString navListSignature() const;
    // A tab chosen with the pointer: like the Tab key, it empties the search
    // and is remembered for the next launch.
    void chooseTab(PickerTab tab);
    // Tells the navigation state how many rows there are and pulls the
    // selection back inside them.
    void syncVisibleRowCount();
    // The view came on screen.
    void appeared();

    // --- Pointer ---------------------------------------------------------

    // The pointer is over navigable row `index`; it takes the highlight
    // from the keyboard.
    void pointerEnteredRow(int index);
    void pointerLeftRows();
    // The pointer is over a quick-pin row: no row shows the keyboard
    // highlight then.
    bool hoveredPinned() const { return m_hoveredPinned; }
    bool isKeyboardHighlighted(int navigableIndex) const;

    // --- Keys ------------------------------------------------------------

    // Carries out one queued key action; true when it handed an item to
    // onSelect (the picker is then closing).
    bool handleKeyAction(const PickerKeyAction& action);
    // Pastes row `index` of navigableRows(); false when there is none.
    bool pasteNavigableRow(int index);
    // Takes the queued actions and handles them in order, up to the first
    // that pastes; the rest are dropped.
    void drainKeyActions();

    // --- Multi-selection of history items --------------------------------

    const QList<QUuid>& selectedIds() const { return m_selectedIds; }
    // The selected items the search shows, in the order they were chosen.
    QList<ClipboardItem> selectedItems() const;
    void toggleSelection(const QUuid& id);
    // Adds every shown item that is not selected yet; when all of them are
    // selected already, clears the selection.
    void selectAll();
    void pasteSelected();
    void mergeSelected();

    // The item pasted for a quick pin or a snippet: its text and nothing
    // else, never put into the history.
    static ClipboardItem transientTextItem(const QString& text, const QDateTime& now);

Q_SIGNALS:
    void searchTextChanged(const QString& text);
    void rowsChanged();        // what the lists show may have changed
    void selectionChanged();
    void highlightChanged();   // keyboard highlight or hover

private:
    void pasteRow(const NavigableRow& row);
    bool pasteHovered(const QUuid& id);
    bool pasteFirstRowOfTab();
    bool pasteDigit(int n);
    void contentChanged();

    ClipboardManager& m_manager;
    PickerNavState& m_navState;
    Callbacks m_callbacks;
    QLocale m_locale;
    PickerDialogLayers m_dialogs;
    ClearToast m_clearToast;

    QString m_searchText;
    QList<QUuid> m_selectedIds;
    bool m_hoveredPinned = false;
    QString m_lastSignature;
};

} // namespace quorvane

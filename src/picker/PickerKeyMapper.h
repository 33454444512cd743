#pragma once

#include "picker/state/PickerKeyAction.h"

#include <QtGlobal>
#include <qnamespace.h>

class QKeyEvent;

namespace quorvane {

// One key event as the picker's key routing sees it.
struct PickerKeyInput {
    bool isPress = true;               // false: a release
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    quint32 nativeScanCode = 0;        // the X keycode on X11; 0 when unknown
    bool isAutoRepeat = false;

    static PickerKeyInput fromEvent(const QKeyEvent& event);
};

// Which kind of widget of the picker has the keyboard focus.
enum class PickerTextFocus {
    none,        // no text widget: the keys belong to the list
    searchField, // the search field
    otherText,   // a text field of an open dialog
};

// What the key routing needs to know about the picker at that moment.
struct PickerKeyContext {
    PickerTextFocus textFocus = PickerTextFocus::none;
    bool searchComposing = false; // the search field holds uncommitted input-method text
    bool dialogOpen = false;      // an editor dialog is open over the list
    bool confirmationShown = false; // the clear-all confirmation covers the list
    bool previewShowing = false;  // an item preview is shown
    // A control of an open dialog, or of the snippet form in the list, has
    // the keyboard (a field or a button).
    bool focusInCard = false;
    // A button beside the rows has the keyboard: of the header, a banner,
    // the tab's own row of buttons or the selection bar.
    bool focusOnButton = false;
    // A button of the highlighted row has the keyboard.
    bool focusOnRowButton = false;
    // The notice after a clear offers Undo.
    bool clearUndoOffered = false;
    // The search field has typing of its own to undo.
    bool searchCanUndo = false;
};

enum class PickerKeyCommand {
    none,
    dismissNow,     // close the picker at once
    dismissSoon,    // close the picker on the next turn of the event loop
    dismissDialogs, // close the open editor dialogs, the picker stays
    dismissConfirmation, // close the clear-all confirmation, the picker stays
    closePreview,
    flipSelectAll,
    flipPasteSelected,
    flipMerge,
    moveDown,
    moveUp,
    sendAction,     // queue `action` for the view
    openItemMenu,   // the highlighted row's menu, as a right click opens it
    focusCardFirst, // the covering dialog's first control takes the keyboard
    focusCardLast,  // its last control does
    focusSearch,    // the search field takes the keyboard
    nextPlace,      // the keyboard goes to the next place: the rows, the
    previousPlace,  // search field, the header's buttons...; or the one before
    nextButton,     // among the buttons of the place the keyboard is in
    previousButton,
    pressButton,    // the button that has the keyboard, as a click
    nextRowButton,  // onto the highlighted row's buttons, and along them
    previousRowButton, // back along them, and from the first to the row
    pressRowButton, // the row's button that has the keyboard
    removeRow,      // the row the keyboard (else the pointer) lights goes
    toggleRow,      // that row's history item joins the multi-selection or leaves it
    undoClear,      // the cleared items come back, as the notice's Undo brings them
};

struct PickerKeyDecision {
    bool consumed = false; // false: the event goes on to the focused widget
    PickerKeyCommand command = PickerKeyCommand::none;
    PickerKeyAction action = PickerKeyAction::none();

    friend bool operator==(const PickerKeyDecision&, const PickerKeyDecision&) = default;
};

// Turns the key events of the picker window into commands. A pure
// function: the window applies the decision.
//
// With no text field focused, every key belongs to the picker and none
// reaches any widget. Besides the keys the picker has always had, the
// rows take Delete (the lit row goes), Ctrl+Space (the lit row is chosen
// for the selection bar, or no longer, as a Ctrl+click does) and Right (the keyboard moves onto
// the highlighted row's buttons, where Left and Right move, Space and
// Return press, and Left from the first goes back to the row); Ctrl+F and
// "/" take the keyboard to the search field; F6 and Shift+F6 move it
// between the rows, the search field and the buttons beside them, where
// Tab, Shift+Tab and the arrows move among the buttons and Space and
// Return press them. In the search field the field keeps its typing, and
// only Escape, F6, the plain Up, Down and Tab, Ctrl+Space and the menu
// keys (Menu, Shift+F10) are taken for the list. While
// an editor dialog or the clear-all confirmation covers the list, keys go
// to it alone and Escape closes it, never the picker; Tab from outside it
// brings the keyboard into it. A dialog's or the snippet form's control
// with the keyboard keeps every key but Escape: Tab goes round the card's
// controls and Space or Return presses its buttons. While the notice
// after a clear offers Undo, Ctrl+Z presses it from the rows, the buttons
// and a search field with no typing of its own to undo. Keys
// that act on a key position (Ctrl+A, Ctrl+M) follow the physical key, not
// the letter the layout gives it; digits follow the character typed.
class PickerKeyMapper {
public:
    static PickerKeyDecision map(const PickerKeyInput& input, const PickerKeyContext& context);
    // Whether the menu keys open the highlighted row's menu now, rather
    // than a menu of the focused widget (a dialog's text field).
    static bool takesKeyboardMenu(const PickerKeyContext& context);

private:
    static PickerKeyDecision handleLocalKey(const PickerKeyInput& input);
    // The keys of the rows themselves, beyond those of handleLocalKey.
    static PickerKeyDecision handleRowsKey(const PickerKeyInput& input, const PickerKeyContext& context);
    static PickerKeyDecision handleButtonKey(const PickerKeyInput& input);
    static PickerKeyDecision handleCardKey(const PickerKeyInput& input, const PickerKeyContext& context);
};

} // namespace quorvane

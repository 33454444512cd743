// Key routing of the picker window: which keys the list takes, which the
// focused text field keeps, and what each one asks for.
#include "picker/PickerKeyMapper.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

using Cmd = PickerKeyCommand;

// A keystroke as the table writes it. It is an aggregate filled by position, so the order of the
// fields is part of every row: {Qt::Key_Return, {}, 0, true} is a held Return, and
// {Qt::Key_Return, {}, 0, false, false} is its release. A field put in between would shift the
// meaning of such rows, and some of them would still compile. The defaults describe a fresh press
// without modifiers, which is why {Qt::Key_Down} is enough for most rows.
struct Key {
    // The key as Qt reports it after Shift has done its work: Shift+Tab arrives as Key_Backtab,
    // and Shift+3 on a US layout as Key_NumberSign. The rows spell these out together with the
    // Shift modifier, as the mapper would get them from a real event.
    Qt::Key key;
    // Holds the keypad flag as well as Ctrl and Shift. Some keys are expected to work whatever is
    // set here (7 with KeypadModifier is still digit 7, 3 with Ctrl still digit 3), while others
    // need an exact match: Delete with Shift removes nothing, and Ctrl+Shift+F finds nothing.
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    // Zero means that no position is known, and the key is then judged by its letter: Key_A with
    // Ctrl and 0 selects all. With a position the letter no longer counts: Key_Q with Ctrl at 38
    // selects all, Key_A with Ctrl at 24 does nothing.
    quint32 scanCode = 0;
    // True for the further presses the system sends while a key is held. Keys that act once are
    // expected to be consumed without a command then, so that a held Return or Delete is not done
    // twice; Up and Down are meant to go on moving, which the held Down row checks.
    bool repeat = false;
    // False makes the row a key release. A release never carries a command in the table, but where
    // it goes still matters: the list swallows it, while a text field or a button in a card gets
    // it, since a button pressed with Space acts when the key comes up.
    bool press = true;
};

// The starting point of the other contexts: every field keeps the default PickerKeyContext gives
// it. A change to those defaults therefore changes what most rows of the table test.
PickerKeyContext noText() { return {}; }
// The keyboard is in the search field with nothing typed that could be undone and no input method
// composing; those two states are added by searchTyped() and searchComposing().
PickerKeyContext inSearch()
{
    PickerKeyContext c;
    c.textFocus = PickerTextFocus::searchField;
    return c;
}
// Takes the context by value and returns the changed copy, so the wrappers can be nested:
// withDialog(withConfirmation(noText())) has both layers up. Each wrapper sets one flag of its
// own, so the order of nesting makes no difference.
PickerKeyContext withDialog(PickerKeyContext c)
{
    // Only says that a dialog covers the list, not that it has the keyboard; focusInCard is left
    // alone. That is the difference between Tab here, which must bring the keyboard into the card
    // (focusCardFirst), and Tab in dialogButton(), which is passed on to move within it.
    c.dialogOpen = true;
    return c;
}
// The clear-all confirmation is a layer of its own under the dialogs. Escape takes one layer per
// press: with both up it asks for dismissDialogs, and with the confirmation alone for
// dismissConfirmation.
PickerKeyContext withConfirmation(PickerKeyContext c)
{
    c.confirmationShown = true;
    return c;
}

// One row of the table, also filled by position. The context is stored by value, so a row shares
// nothing with the others and can be added, moved or removed on its own.
struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores; GoogleTest refuses the suite otherwise. The pointer is
    // kept, not the text, which is fine for string literals as they live as long as the program.
    const char* name;
    Key key;
    PickerKeyContext context;
    PickerKeyDecision expected;
};

// A key the picker keeps for itself. Without arguments it is a key that is swallowed: nothing
// happens, but the focused widget does not see it either, as with a plain A over the list. An
// action goes along with Cmd::sendAction, as in take(Cmd::sendAction, PickerKeyAction::digit(3)).
PickerKeyDecision take(Cmd command = Cmd::none, PickerKeyAction action = PickerKeyAction::none())
{
    // The braces follow the order of the fields in PickerKeyDecision: consumed, command, action.
    return {true, command, action};
}
// A key left to whatever has the keyboard. It rests on the defaults of PickerKeyDecision, so these
// rows also pin down that a decision nobody filled in means not consumed, no command and no
// action.
PickerKeyDecision passOn() { return {}; }

// Turns the short form of the table into what the mapper takes. Fields are set by name here, so
// the order in PickerKeyInput may change without touching the rows; a new input that the rows
// should vary needs a field in Key and a line here.
PickerKeyInput input(const Key& k)
{
    PickerKeyInput in;
    in.isPress = k.press;
    in.key = k.key;
    in.modifiers = k.mods;
    in.nativeScanCode = k.scanCode;
    in.isAutoRepeat = k.repeat;
    return in;
}

// Needs no fixture state, because PickerKeyMapper::map() is called without an object and gets all
// it needs from its two arguments. No window, event loop or application has to exist for these
// tests.
class PickerKeyMapperTable : public ::testing::TestWithParam<Case> {};

// Runs once for each row, as a separate test with its own name, so one wrong route does not hide
// the others and a single one can be run by filter.
TEST_P(PickerKeyMapperTable, Routes)
{
    const Case& c = GetParam();
    const PickerKeyDecision got = PickerKeyMapper::map(input(c.key), c.context);
    // All three parts are checked with EXPECT, not ASSERT, so a failure shows the whole wrong
    // decision. The consumed flag matters by itself: take() and passOn() carry the same empty
    // command and action, and differ only in whether the field or button gets the key.
    EXPECT_EQ(got.consumed, c.expected.consumed);
    // Compared as numbers so that a failure prints readable values for the scoped enum; the number
    // is the command's place in PickerKeyCommand.
    EXPECT_EQ(int(got.command), int(c.expected.command));
    EXPECT_EQ(got.action, c.expected.action);
}

// While an input method composes, the keys belong to it: Down, F6, Menu and Ctrl+Space, which the
// picker takes from an ordinary search field, are all expected to be passed on, or choosing among
// the candidates would move the list instead.
PickerKeyContext searchComposing()
{
    PickerKeyContext c = inSearch();
    c.searchComposing = true;
    return c;
}
// A text field inside a dialog: text focus, the covering dialog and focus in the card are all set,
// as they would be together in the window. Escape is the one key the table takes from it; even
// Ctrl+Return and an offered Ctrl+Z stay with the field.
PickerKeyContext dialogField()
{
    PickerKeyContext c;
    c.textFocus = PickerTextFocus::otherText;
    c.dialogOpen = true;
    c.focusInCard = true;
    return c;
}
// A button of the card has the keyboard: of a dialog over the list, of the
// clear-all confirmation, or of the snippet form in the list (which covers
// nothing).
PickerKeyContext dialogButton()
{
    PickerKeyContext c;
    c.dialogOpen = true;
    // This flag, with dialogOpen, makes Tab, Space and Return the button's own. Without it the
    // same open dialog would have Tab answered with focusCardFirst, and the keyboard would jump
    // back to the first control at each press.
    c.focusInCard = true;
    return c;
}
// The same as dialogButton() but for the layer, and so for what Escape closes: dismissConfirmation
// instead of dismissDialogs.
PickerKeyContext confirmationButton()
{
    PickerKeyContext c;
    c.confirmationShown = true;
    c.focusInCard = true;
    return c;
}
// Focus in a card with no layer over the list. The list must still not act on Down, a digit or
// Ctrl+A, so the mapper cannot go by the covering flags alone. As there is no layer to close,
// Escape closes the picker itself, with dismissSoon.
PickerKeyContext formButton()
{
    PickerKeyContext c;
    c.focusInCard = true;
    return c;
}
// Text focus inside the form changes when Escape takes effect: from a field it is dismissNow, as
// from the search field, and from a button of the same form dismissSoon.
PickerKeyContext formField()
{
    PickerKeyContext c = formButton();
    c.textFocus = PickerTextFocus::otherText;
    return c;
}
// A button outside the cards, such as those of the header, the banners or the selection bar. In
// contrast to a card's button it does not handle its own keys: the mapper takes Tab, the arrows,
// Space and Return and answers with nextButton, previousButton or pressButton.
PickerKeyContext onButton()
{
    PickerKeyContext c;
    c.focusOnButton = true;
    return c;
}
// A button within a row, where the row is still the lit one. That is why Ctrl+Space still chooses
// the row, Down still moves and Tab still changes the tab here, while with onButton() Ctrl+Space
// and Delete are swallowed for want of a row.
PickerKeyContext onRowButton()
{
    PickerKeyContext c;
    c.focusOnRowButton = true;
    return c;
}
// An open preview swallows what it does not use instead of passing it on, so Return behind it
// neither pastes nor reaches a widget. Space and Escape both ask for closePreview.
PickerKeyContext preview()
{
    PickerKeyContext c;
    c.previewShowing = true;
    return c;
}

// Adds the offer to any place the keyboard can be. The offer does not outrank the place:
// undoOffered(noText()) gives undoClear for Ctrl+Z, but undoOffered(dialogField()) passes the key
// on.
PickerKeyContext undoOffered(PickerKeyContext c)
{
    c.clearUndoOffered = true;
    return c;
}
// Marks the search field as having typing to take back. It decides between two meanings of Ctrl+Z:
// searchTyped(undoOffered(inSearch())) leaves the key to the field, and once the field has nothing
// left to undo, the same key asks for undoClear.
PickerKeyContext searchTyped(PickerKeyContext c)
{
    c.searchCanUndo = true;
    return c;
}

// Plain enum values that turn into Qt::KeyboardModifiers where a Key is filled; kCtrl | kShift
// already yields that type.
const auto kCtrl = Qt::ControlModifier;
const auto kShift = Qt::ShiftModifier;

// The rows are grouped by where the keyboard is, and many come in pairs that differ in one thing,
// to fix both sides of a rule: Ctrl+Space against Ctrl+Shift+Space, Down in the search field
// against Down while composing. When a key gets a new meaning, it needs a row for each place where
// it must not have it, above all text fields and cards. The lambda at the end names the tests, as
// in Keys/PickerKeyMapperTable.Routes/Digit3, which is the form a test filter needs.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickerKeyMapperTable,
    ::testing::Values(
        // The list, no text focused.
        Case{"ReturnQueuesEnter", {Qt::Key_Return}, noText(), take(Cmd::sendAction, PickerKeyAction::enter())},
        Case{"CtrlReturnPastesSelection", {Qt::Key_Return, kCtrl}, noText(), take(Cmd::flipPasteSelected)},
        Case{"HeldReturnActsOnce", {Qt::Key_Return, {}, 0, true}, noText(), take()},
        Case{"KeypadEnterDoesNothing", {Qt::Key_Enter, Qt::KeypadModifier}, noText(), take()},
        Case{"Digit3", {Qt::Key_3}, noText(), take(Cmd::sendAction, PickerKeyAction::digit(3))},
        Case{"CtrlDigit3IgnoresModifier", {Qt::Key_3, kCtrl}, noText(),
             take(Cmd::sendAction, PickerKeyAction::digit(3))},
        Case{"KeypadDigit", {Qt::Key_7, Qt::KeypadModifier}, noText(),
             take(Cmd::sendAction, PickerKeyAction::digit(7))},
        Case{"HeldDigitActsOnce", {Qt::Key_2, {}, 0, true}, noText(), take()},
        Case{"ZeroQueuesNothing", {Qt::Key_0}, noText(), take()},
        Case{"ShiftedDigitIsNoDigit", {Qt::Key_NumberSign, kShift}, noText(), take()},
        Case{"TabCyclesTab", {Qt::Key_Tab}, noText(), take(Cmd::sendAction, PickerKeyAction::cycleTab())},
        Case{"ShiftTabAlsoCyclesWithoutText", {Qt::Key_Backtab, kShift}, noText(),
             take(Cmd::sendAction, PickerKeyAction::cycleTab())},
        Case{"DownMoves", {Qt::Key_Down}, noText(), take(Cmd::moveDown)},
        Case{"HeldDownKeepsMoving", {Qt::Key_Down, {}, 0, true}, noText(), take(Cmd::moveDown)},
        Case{"UpMoves", {Qt::Key_Up}, noText(), take(Cmd::moveUp)},
        Case{"EscapeClosesOnNextTurn", {Qt::Key_Escape}, noText(), take(Cmd::dismissSoon)},
        Case{"EscapeWithDialogClosesDialogs", {Qt::Key_Escape}, withDialog(noText()), take(Cmd::dismissDialogs)},
        // A dialog or the confirmation over the list has the keys; Escape
        // closes the dialogs first, then the confirmation.
        Case{"DialogCtrlANotForTheList", {Qt::Key_A, kCtrl}, withDialog(noText()), passOn()},
        Case{"DialogCtrlMNotForTheList", {Qt::Key_M, kCtrl}, withDialog(noText()), passOn()},
        Case{"DialogDownNotForTheList", {Qt::Key_Down}, withDialog(noText()), passOn()},
        Case{"DialogReturnToItsControl", {Qt::Key_Return}, withDialog(noText()), passOn()},
        Case{"DialogDigitNotForTheList", {Qt::Key_2}, withDialog(noText()), passOn()},
        Case{"ConfirmationEscapeClosesIt", {Qt::Key_Escape}, withConfirmation(noText()), take(Cmd::dismissConfirmation)},
        Case{"DialogOverConfirmationEscapeClosesDialogs", {Qt::Key_Escape}, withDialog(withConfirmation(noText())),
             take(Cmd::dismissDialogs)},
        Case{"ConfirmationUpNotForTheList", {Qt::Key_Up}, withConfirmation(noText()), passOn()},
        Case{"ConfirmationCtrlANotForTheList", {Qt::Key_A, kCtrl}, withConfirmation(noText()), passOn()},
        Case{"ConfirmationSearchEscapeClosesIt", {Qt::Key_Escape}, withConfirmation(inSearch()),
             take(Cmd::dismissConfirmation)},
        Case{"ConfirmationSearchDownNotForTheList", {Qt::Key_Down}, withConfirmation(inSearch()), passOn()},
        Case{"CtrlASelectsAll", {Qt::Key_A, kCtrl}, noText(), take(Cmd::flipSelectAll)},
        Case{"PlainADoesNothing", {Qt::Key_A}, noText(), take()},
        Case{"CtrlMMerges", {Qt::Key_M, kCtrl}, noText(), take(Cmd::flipMerge)},
        Case{"TypedLetterDoesNothing", {Qt::Key_X}, noText(), take()},
        Case{"ReleaseIsSwallowed", {Qt::Key_Return, {}, 0, false, false}, noText(), take()},
        // Positions, not letters: the key at A's place selects all whatever
        // the layout prints on it; the letter A elsewhere does not.
        Case{"CtrlAtAPositionOnAzerty", {Qt::Key_Q, kCtrl, 38}, noText(), take(Cmd::flipSelectAll)},
        Case{"CtrlLetterAAwayFromAPosition", {Qt::Key_A, kCtrl, 24}, noText(), take()},
        Case{"CtrlAtMPosition", {Qt::Key_Comma, kCtrl, 58}, noText(), take(Cmd::flipMerge)},
        // The search field keeps its typing.
        Case{"SearchDownMoves", {Qt::Key_Down}, inSearch(), take(Cmd::moveDown)},
        Case{"SearchTabCycles", {Qt::Key_Tab}, inSearch(), take(Cmd::sendAction, PickerKeyAction::cycleTab())},
        Case{"SearchShiftTabToField", {Qt::Key_Backtab, kShift}, inSearch(), passOn()},
        Case{"SearchShiftDownToField", {Qt::Key_Down, kShift}, inSearch(), passOn()},
        Case{"SearchReturnToField", {Qt::Key_Return}, inSearch(), passOn()},
        Case{"SearchLetterToField", {Qt::Key_X}, inSearch(), passOn()},
        Case{"SearchLeftToField", {Qt::Key_Left}, inSearch(), passOn()},
        Case{"SearchCtrlAToField", {Qt::Key_A, kCtrl}, inSearch(), passOn()},
        Case{"SearchDigitToField", {Qt::Key_1}, inSearch(), passOn()},
        Case{"SearchReleaseToField", {Qt::Key_Down, {}, 0, false, false}, inSearch(), passOn()},
        Case{"SearchEscapeClosesAtOnce", {Qt::Key_Escape}, inSearch(), take(Cmd::dismissNow)},
        Case{"SearchComposingKeepsArrows", {Qt::Key_Down}, searchComposing(), passOn()},
        Case{"SearchWithDialogKeepsArrows", {Qt::Key_Down}, withDialog(inSearch()), passOn()},
        // A dialog's own fields.
        Case{"DialogFieldEscapeClosesDialogs", {Qt::Key_Escape}, dialogField(), take(Cmd::dismissDialogs)},
        Case{"DialogFieldDownToField", {Qt::Key_Down}, dialogField(), passOn()},
        Case{"DialogFieldReturnToField", {Qt::Key_Return}, dialogField(), passOn()},
        // A control of a card keeps its keys: Tab goes round the card, Space
        // and Return press its buttons, a multi-line field keeps Return and
        // Ctrl+Return; only Escape is the picker's.
        Case{"DialogFieldTabStaysInCard", {Qt::Key_Tab}, dialogField(), passOn()},
        Case{"DialogFieldShiftTabStaysInCard", {Qt::Key_Backtab, kShift}, dialogField(), passOn()},
        Case{"DialogFieldCtrlReturnToField", {Qt::Key_Return, kCtrl}, dialogField(), passOn()},
        Case{"DialogFieldCtrlAToField", {Qt::Key_A, kCtrl}, dialogField(), passOn()},
        Case{"DialogButtonTabStaysInCard", {Qt::Key_Tab}, dialogButton(), passOn()},
        Case{"DialogButtonShiftTabStaysInCard", {Qt::Key_Backtab, kShift}, dialogButton(), passOn()},
        Case{"DialogButtonReturnPressesIt", {Qt::Key_Return}, dialogButton(), passOn()},
        Case{"DialogButtonEnterPressesIt", {Qt::Key_Enter, Qt::KeypadModifier}, dialogButton(), passOn()},
        Case{"DialogButtonSpacePressesIt", {Qt::Key_Space}, dialogButton(), passOn()},
        Case{"DialogButtonReleaseToIt", {Qt::Key_Space, {}, 0, false, false}, dialogButton(), passOn()},
        Case{"DialogButtonEscapeClosesDialogs", {Qt::Key_Escape}, dialogButton(), take(Cmd::dismissDialogs)},
        Case{"DialogButtonMenuKeyNotForTheList", {Qt::Key_Menu}, dialogButton(), passOn()},
        Case{"ConfirmationButtonReturnPressesIt", {Qt::Key_Return}, confirmationButton(), passOn()},
        Case{"ConfirmationButtonTabStaysInCard", {Qt::Key_Tab}, confirmationButton(), passOn()},
        Case{"ConfirmationButtonEscapeClosesIt", {Qt::Key_Escape}, confirmationButton(),
             take(Cmd::dismissConfirmation)},
        Case{"FormButtonTabStaysInForm", {Qt::Key_Tab}, formButton(), passOn()},
        Case{"FormButtonShiftTabStaysInForm", {Qt::Key_Backtab, kShift}, formButton(), passOn()},
        Case{"FormButtonReturnPressesIt", {Qt::Key_Return}, formButton(), passOn()},
        Case{"FormButtonSpacePressesIt", {Qt::Key_Space}, formButton(), passOn()},
        Case{"FormButtonDownNotForTheList", {Qt::Key_Down}, formButton(), passOn()},
        Case{"FormButtonDigitNotForTheList", {Qt::Key_1}, formButton(), passOn()},
        Case{"FormButtonCtrlANotForTheList", {Qt::Key_A, kCtrl}, formButton(), passOn()},
        Case{"FormButtonReleaseToIt", {Qt::Key_Return, {}, 0, false, false}, formButton(), passOn()},
        Case{"FormButtonEscapeClosesPicker", {Qt::Key_Escape}, formButton(), take(Cmd::dismissSoon)},
        Case{"FormButtonMenuKeyToIt", {Qt::Key_Menu}, formButton(), passOn()},
        Case{"FormFieldTabStaysInForm", {Qt::Key_Tab}, formField(), passOn()},
        Case{"FormFieldDownToField", {Qt::Key_Down}, formField(), passOn()},
        Case{"FormFieldEscapeClosesPickerAtOnce", {Qt::Key_Escape}, formField(), take(Cmd::dismissNow)},
        // The keyboard outside a dialog that covers the list: Tab brings it
        // in, Shift+Tab at the card's far end.
        Case{"DialogTabEntersCard", {Qt::Key_Tab}, withDialog(noText()), take(Cmd::focusCardFirst)},
        Case{"DialogShiftTabEntersCardAtEnd", {Qt::Key_Backtab, kShift}, withDialog(noText()),
             take(Cmd::focusCardLast)},
        Case{"DialogOverSearchTabEntersCard", {Qt::Key_Tab}, withDialog(inSearch()), take(Cmd::focusCardFirst)},
        Case{"ConfirmationTabEntersCard", {Qt::Key_Tab}, withConfirmation(noText()), take(Cmd::focusCardFirst)},
        Case{"DialogCtrlTabNotForTheList", {Qt::Key_Tab, kCtrl}, withDialog(noText()), passOn()},
        Case{"DialogTabReleaseNotTaken", {Qt::Key_Tab, {}, 0, false, false}, withDialog(noText()), passOn()},
        // A preview takes Space and Escape; everything else is swallowed.
        Case{"PreviewSpaceCloses", {Qt::Key_Space}, preview(), take(Cmd::closePreview)},
        Case{"PreviewEscapeCloses", {Qt::Key_Escape}, preview(), take(Cmd::closePreview)},
        Case{"PreviewReturnSwallowed", {Qt::Key_Return}, preview(), take()},
        // The menu keys open the highlighted row's menu, from the list or the
        // search field, never over a dialog or in its fields.
        Case{"MenuKeyOpensRowMenu", {Qt::Key_Menu}, noText(), take(Cmd::openItemMenu)},
        Case{"ShiftF10OpensRowMenu", {Qt::Key_F10, kShift}, noText(), take(Cmd::openItemMenu)},
        Case{"SearchMenuKeyOpensRowMenu", {Qt::Key_Menu}, inSearch(), take(Cmd::openItemMenu)},
        Case{"SearchShiftF10OpensRowMenu", {Qt::Key_F10, kShift}, inSearch(), take(Cmd::openItemMenu)},
        Case{"HeldMenuKeyOpensOnce", {Qt::Key_Menu, {}, 0, true}, noText(), take()},
        Case{"PlainF10IsNoMenuKey", {Qt::Key_F10}, noText(), take()},
        Case{"CtrlShiftF10IsNoMenuKey", {Qt::Key_F10, kShift | kCtrl}, noText(), take()},
        Case{"SearchPlainF10ToField", {Qt::Key_F10}, inSearch(), passOn()},
        Case{"SearchComposingMenuKeyToField", {Qt::Key_Menu}, searchComposing(), passOn()},
        Case{"DialogMenuKeyNotForTheList", {Qt::Key_Menu}, withDialog(noText()), passOn()},
        Case{"DialogFieldMenuKeyToField", {Qt::Key_Menu}, dialogField(), passOn()},
        Case{"ConfirmationShiftF10NotForTheList", {Qt::Key_F10, kShift}, withConfirmation(inSearch()), passOn()},
        Case{"PreviewMenuKeySwallowed", {Qt::Key_Menu}, preview(), take()},
        // Keys the table left free: Delete takes the lit row, once however
        // long it is held; Right goes onto the row's buttons.
        Case{"DeleteRemovesRow", {Qt::Key_Delete}, noText(), take(Cmd::removeRow)},
        Case{"HeldDeleteRemovesOnce", {Qt::Key_Delete, {}, 0, true}, noText(), take()},
        Case{"ShiftDeleteIsNoRemoval", {Qt::Key_Delete, kShift}, noText(), take()},
        Case{"RightEntersRowButtons", {Qt::Key_Right}, noText(), take(Cmd::nextRowButton)},
        Case{"LeftOnRowDoesNothing", {Qt::Key_Left}, noText(), take()},
        Case{"SpaceOnRowDoesNothing", {Qt::Key_Space}, noText(), take()},
        Case{"SearchDeleteToField", {Qt::Key_Delete}, inSearch(), passOn()},
        Case{"SearchRightToField", {Qt::Key_Right}, inSearch(), passOn()},
        Case{"DialogDeleteNotForTheList", {Qt::Key_Delete}, withDialog(noText()), passOn()},
        Case{"ConfirmationRightNotForTheList", {Qt::Key_Right}, withConfirmation(noText()), passOn()},
        Case{"PreviewDeleteSwallowed", {Qt::Key_Delete}, preview(), take()},
        // Ctrl+Space chooses the lit row for the selection bar, once however
        // long it is held; from the search field too, never over a dialog.
        Case{"CtrlSpaceTogglesRow", {Qt::Key_Space, kCtrl}, noText(), take(Cmd::toggleRow)},
        Case{"HeldCtrlSpaceTogglesOnce", {Qt::Key_Space, kCtrl, 0, true}, noText(), take()},
        Case{"CtrlShiftSpaceIsNoToggle", {Qt::Key_Space, kCtrl | kShift}, noText(), take()},
        Case{"RowButtonCtrlSpaceTogglesRow", {Qt::Key_Space, kCtrl}, onRowButton(), take(Cmd::toggleRow)},
        Case{"SearchCtrlSpaceTogglesRow", {Qt::Key_Space, kCtrl}, inSearch(), take(Cmd::toggleRow)},
        Case{"SearchComposingCtrlSpaceToField", {Qt::Key_Space, kCtrl}, searchComposing(), passOn()},
        Case{"SearchPlainSpaceToField", {Qt::Key_Space}, inSearch(), passOn()},
        Case{"DialogCtrlSpaceNotForTheList", {Qt::Key_Space, kCtrl}, withDialog(noText()), passOn()},
        Case{"DialogFieldCtrlSpaceToField", {Qt::Key_Space, kCtrl}, dialogField(), passOn()},
        Case{"ButtonCtrlSpaceTakesNoRow", {Qt::Key_Space, kCtrl}, onButton(), take()},
        // On a row's button: Left and Right move, Space and Return press it;
        // the table's keys stay the table's.
        Case{"RowButtonRightMoves", {Qt::Key_Right}, onRowButton(), take(Cmd::nextRowButton)},
        Case{"RowButtonLeftMovesBack", {Qt::Key_Left}, onRowButton(), take(Cmd::previousRowButton)},
        Case{"RowButtonSpacePresses", {Qt::Key_Space}, onRowButton(), take(Cmd::pressRowButton)},
        Case{"RowButtonReturnPresses", {Qt::Key_Return}, onRowButton(), take(Cmd::pressRowButton)},
        Case{"RowButtonHeldSpacePressesOnce", {Qt::Key_Space, {}, 0, true}, onRowButton(), take()},
        Case{"RowButtonCtrlReturnPastesSelection", {Qt::Key_Return, kCtrl}, onRowButton(),
             take(Cmd::flipPasteSelected)},
        Case{"RowButtonDownMoves", {Qt::Key_Down}, onRowButton(), take(Cmd::moveDown)},
        Case{"RowButtonTabCycles", {Qt::Key_Tab}, onRowButton(), take(Cmd::sendAction, PickerKeyAction::cycleTab())},
        Case{"RowButtonEscapeCloses", {Qt::Key_Escape}, onRowButton(), take(Cmd::dismissSoon)},
        Case{"RowButtonDigitPastes", {Qt::Key_2}, onRowButton(), take(Cmd::sendAction, PickerKeyAction::digit(2))},
        // The search field: Ctrl+F or "/" from anywhere but a text field.
        Case{"CtrlFFindsFromList", {Qt::Key_F, kCtrl}, noText(), take(Cmd::focusSearch)},
        Case{"SlashFindsFromList", {Qt::Key_Slash}, noText(), take(Cmd::focusSearch)},
        Case{"ShiftedSlashFindsFromList", {Qt::Key_Slash, kShift}, noText(), take(Cmd::focusSearch)},
        Case{"PlainFIsNoFind", {Qt::Key_F}, noText(), take()},
        Case{"CtrlShiftFIsNoFind", {Qt::Key_F, kCtrl | kShift}, noText(), take()},
        Case{"SearchSlashToField", {Qt::Key_Slash}, inSearch(), passOn()},
        Case{"SearchCtrlFToField", {Qt::Key_F, kCtrl}, inSearch(), passOn()},
        Case{"DialogCtrlFNotForTheList", {Qt::Key_F, kCtrl}, withDialog(noText()), passOn()},
        Case{"DialogFieldSlashToField", {Qt::Key_Slash}, dialogField(), passOn()},
        // F6 between the places; from the search field too, not over a
        // dialog nor while an input method composes.
        Case{"F6NextPlace", {Qt::Key_F6}, noText(), take(Cmd::nextPlace)},
        Case{"ShiftF6PreviousPlace", {Qt::Key_F6, kShift}, noText(), take(Cmd::previousPlace)},
        Case{"HeldF6MovesOnce", {Qt::Key_F6, {}, 0, true}, noText(), take()},
        Case{"CtrlF6IsNoPlaceKey", {Qt::Key_F6, kCtrl}, noText(), take()},
        Case{"SearchF6NextPlace", {Qt::Key_F6}, inSearch(), take(Cmd::nextPlace)},
        Case{"SearchShiftF6PreviousPlace", {Qt::Key_F6, kShift}, inSearch(), take(Cmd::previousPlace)},
        Case{"SearchComposingF6ToField", {Qt::Key_F6}, searchComposing(), passOn()},
        Case{"DialogFieldF6ToField", {Qt::Key_F6}, dialogField(), passOn()},
        Case{"DialogF6NotForThePicker", {Qt::Key_F6}, withDialog(noText()), passOn()},
        Case{"RowButtonF6NextPlace", {Qt::Key_F6}, onRowButton(), take(Cmd::nextPlace)},
        // A button beside the rows: Tab, Shift+Tab and the arrows move among
        // its neighbours, Space and Return press it, F6 leaves; keys aimed at
        // a row do nothing there.
        Case{"ButtonTabNext", {Qt::Key_Tab}, onButton(), take(Cmd::nextButton)},
        Case{"ButtonShiftTabPrevious", {Qt::Key_Backtab, kShift}, onButton(), take(Cmd::previousButton)},
        Case{"ButtonRightNext", {Qt::Key_Right}, onButton(), take(Cmd::nextButton)},
        Case{"ButtonDownNext", {Qt::Key_Down}, onButton(), take(Cmd::nextButton)},
        Case{"ButtonLeftPrevious", {Qt::Key_Left}, onButton(), take(Cmd::previousButton)},
        Case{"ButtonUpPrevious", {Qt::Key_Up}, onButton(), take(Cmd::previousButton)},
        Case{"ButtonSpacePresses", {Qt::Key_Space}, onButton(), take(Cmd::pressButton)},
        Case{"ButtonReturnPresses", {Qt::Key_Return}, onButton(), take(Cmd::pressButton)},
        Case{"ButtonEnterPresses", {Qt::Key_Enter, Qt::KeypadModifier}, onButton(), take(Cmd::pressButton)},
        Case{"ButtonHeldReturnPressesOnce", {Qt::Key_Return, {}, 0, true}, onButton(), take()},
        Case{"ButtonF6NextPlace", {Qt::Key_F6}, onButton(), take(Cmd::nextPlace)},
        Case{"ButtonCtrlFFinds", {Qt::Key_F, kCtrl}, onButton(), take(Cmd::focusSearch)},
        Case{"ButtonEscapeCloses", {Qt::Key_Escape}, onButton(), take(Cmd::dismissSoon)},
        Case{"ButtonDeleteTakesNoRow", {Qt::Key_Delete}, onButton(), take()},
        Case{"ButtonMenuKeyOpensNoRowMenu", {Qt::Key_Menu}, onButton(), take()},
        Case{"ButtonDigitPastes", {Qt::Key_1}, onButton(), take(Cmd::sendAction, PickerKeyAction::digit(1))},
        Case{"ButtonReleaseSwallowed", {Qt::Key_Space, {}, 0, false, false}, onButton(), take()},
        // Ctrl+Z takes back a clear while its notice offers Undo; a field's
        // own typing comes first.
        Case{"UndoClearFromRows", {Qt::Key_Z, kCtrl}, undoOffered(noText()), take(Cmd::undoClear)},
        Case{"UndoClearFromButton", {Qt::Key_Z, kCtrl}, undoOffered(onButton()), take(Cmd::undoClear)},
        Case{"UndoClearFromRowButton", {Qt::Key_Z, kCtrl}, undoOffered(onRowButton()), take(Cmd::undoClear)},
        Case{"UndoClearFromUntypedSearch", {Qt::Key_Z, kCtrl}, undoOffered(inSearch()), take(Cmd::undoClear)},
        Case{"UndoClearHeldOnce", {Qt::Key_Z, kCtrl, 0, true}, undoOffered(noText()), take()},
        Case{"SearchTypingUndoneFirst", {Qt::Key_Z, kCtrl}, searchTyped(undoOffered(inSearch())), passOn()},
        Case{"DialogFieldKeepsCtrlZ", {Qt::Key_Z, kCtrl}, undoOffered(dialogField()), passOn()},
        Case{"ConfirmationKeepsCtrlZ", {Qt::Key_Z, kCtrl}, undoOffered(withConfirmation(noText())), passOn()},
        Case{"NoOfferNoUndo", {Qt::Key_Z, kCtrl}, noText(), take()},
        Case{"CtrlShiftZIsNoUndo", {Qt::Key_Z, kCtrl | kShift}, undoOffered(noText()), take()}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The X server follows the Menu key with a context menu event for the
// focused widget: the picker swallows it wherever the key opens the row's
// menu, and leaves it to a dialog's field.
TEST(PickerKeyMapper, TakesTheKeyboardMenuWhereTheMenuKeysOpenTheRowsMenu)
{
    // These answers must agree with the Menu key rows above. If the key opened the row's menu but
    // this said false, the event that follows would reach the focused widget as well and a second
    // menu could come up.
    EXPECT_TRUE(PickerKeyMapper::takesKeyboardMenu(noText()));
    EXPECT_TRUE(PickerKeyMapper::takesKeyboardMenu(inSearch()));
    // The Menu key goes to the input method here, so its context menu event has to be left alone
    // too; the search field by itself is not enough for a yes.
    EXPECT_FALSE(PickerKeyMapper::takesKeyboardMenu(searchComposing()));
    EXPECT_FALSE(PickerKeyMapper::takesKeyboardMenu(dialogField()));
    EXPECT_FALSE(PickerKeyMapper::takesKeyboardMenu(withDialog(noText())));
    // The confirmation decides even though the search field has the keyboard: inSearch() alone is
    // true two checks earlier, and adding the layer turns it to false.
    EXPECT_FALSE(PickerKeyMapper::takesKeyboardMenu(withConfirmation(inSearch())));
    // False does not mean that the key is passed on. The preview swallows the Menu key without a
    // command, and the question here is only whether the key opens a row's menu.
    EXPECT_FALSE(PickerKeyMapper::takesKeyboardMenu(preview()));
    EXPECT_FALSE(PickerKeyMapper::takesKeyboardMenu(formButton())) << "the snippet form covers nothing, yet has the keys";
    // Here the card and the text focus both speak against it, so this holds for the form's fields
    // as the check before it does for its buttons.
    EXPECT_FALSE(PickerKeyMapper::takesKeyboardMenu(formField()));
}

} // namespace

#include "picker/PickerKeyMapper.h"

#include <QKeyEvent>

#include <optional>

namespace quorvane {

namespace {

// X keycodes of the A and M key positions (evdev and the older kbd driver
// agree on both).
constexpr quint32 kKeycodeA = 38;
constexpr quint32 kKeycodeM = 58;

bool atPosition(const PickerKeyInput& input, quint32 keycode, Qt::Key fallback)
{
    // Without a keycode (synthesised events) the letter stands in.
    if (input.nativeScanCode != 0)
        return input.nativeScanCode == keycode;
    return input.key == fallback;
}

bool hasCtrl(const PickerKeyInput& input)
{
    return input.modifiers.testFlag(Qt::ControlModifier);
}

// 1-9 from the main row or the keypad; Shift or a layout that needs Shift
// for digits gives another key, so does not count.
int digitOf(const PickerKeyInput& input)
{
    if (input.key >= Qt::Key_1 && input.key <= Qt::Key_9)
        return input.key - Qt::Key_0;
    return 0;
}

// The keyboard's way to a context menu: the Menu key, or Shift+F10.
bool isMenuKey(const PickerKeyInput& input)
{
    const Qt::KeyboardModifiers others = input.modifiers & ~Qt::KeypadModifier;
    if (input.key == Qt::Key_Menu)
        return others == Qt::NoModifier;
    return input.key == Qt::Key_F10 && others == Qt::ShiftModifier;
}

bool isTab(const PickerKeyInput& input)
{
    return input.key == Qt::Key_Tab || input.key == Qt::Key_Backtab;
}

Qt::KeyboardModifiers heldModifiers(const PickerKeyInput& input)
{
    return input.modifiers & ~Qt::KeypadModifier;
}

bool isPlain(const PickerKeyInput& input)
{
    return heldModifiers(input) == Qt::NoModifier;
}

// F6 on its own, or with Shift for the way back.
std::optional<PickerKeyCommand> placeCommand(const PickerKeyInput& input)
{
    if (input.key != Qt::Key_F6)
        return std::nullopt;
    if (isPlain(input))
        return PickerKeyCommand::nextPlace;
    if (heldModifiers(input) == Qt::ShiftModifier)
        return PickerKeyCommand::previousPlace;
    return std::nullopt;
}

// Ctrl+F, or "/" (typed with Shift on some layouts).
bool isFindKey(const PickerKeyInput& input)
{
    if (input.key == Qt::Key_F)
        return heldModifiers(input) == Qt::ControlModifier;
    return input.key == Qt::Key_Slash && (heldModifiers(input) & ~Qt::ShiftModifier) == Qt::NoModifier;
}

// Ctrl+Space: the lit row is chosen, or no longer.
bool isToggleKey(const PickerKeyInput& input)
{
    return input.key == Qt::Key_Space && heldModifiers(input) == Qt::ControlModifier;
}

// Space, Return or Enter, which press the button that has the keyboard.
bool isPressKey(const PickerKeyInput& input)
{
    return (input.key == Qt::Key_Space || input.key == Qt::Key_Return || input.key == Qt::Key_Enter) && isPlain(input);
}

PickerKeyDecision consumed(PickerKeyCommand command = PickerKeyCommand::none,
                           PickerKeyAction action = PickerKeyAction::none())
{
    return {true, command, action};
}

PickerKeyDecision passedOn()
{
    return {};
}

// Escape closes what covers the list, the dialogs first; nothing covering
// it, the picker.
PickerKeyCommand escapeCommand(const PickerKeyContext& context, PickerKeyCommand closePicker)
{
    if (context.dialogOpen)
        return PickerKeyCommand::dismissDialogs;
    if (context.confirmationShown)
        return PickerKeyCommand::dismissConfirmation;
    return closePicker;
}

bool listCovered(const PickerKeyContext& context)
{
    return context.dialogOpen || context.confirmationShown;
}

// Tab or Shift+Tab from outside a dialog that covers the list: into the
// dialog, at its first or its last control.
std::optional<PickerKeyDecision> enterCoveringCard(const PickerKeyInput& input, const PickerKeyContext& context)
{
    if (!input.isPress || !isTab(input) || !listCovered(context) || context.previewShowing)
        return std::nullopt;
    if (input.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const bool backward = input.key == Qt::Key_Backtab || input.modifiers.testFlag(Qt::ShiftModifier);
    return consumed(backward ? PickerKeyCommand::focusCardLast : PickerKeyCommand::focusCardFirst);
}

// Ctrl+Z while the notice after a clear offers Undo: its Undo, unless the
// search field has its own typing to take back.
std::optional<PickerKeyDecision> undoClear(const PickerKeyInput& input, const PickerKeyContext& context)
{
    if (!input.isPress || input.key != Qt::Key_Z || heldModifiers(input) != Qt::ControlModifier)
        return std::nullopt;
    if (!context.clearUndoOffered || listCovered(context) || context.previewShowing)
        return std::nullopt;
    if (context.textFocus == PickerTextFocus::otherText
        || (context.textFocus == PickerTextFocus::searchField && (context.searchCanUndo || context.searchComposing)))
        return std::nullopt;
    return consumed(input.isAutoRepeat ? PickerKeyCommand::none : PickerKeyCommand::undoClear);
}

} // namespace

PickerKeyInput PickerKeyInput::fromEvent(const QKeyEvent& event)
{
    PickerKeyInput input;
    input.isPress = event.type() == QEvent::KeyPress;
    input.key = static_cast<Qt::Key>(event.key());
    input.modifiers = event.modifiers();
    input.nativeScanCode = event.nativeScanCode();
    input.isAutoRepeat = event.isAutoRepeat();
    return input;
}

PickerKeyDecision PickerKeyMapper::map(const PickerKeyInput& input, const PickerKeyContext& context)
{
    if (context.focusInCard)
        return handleCardKey(input, context);
    if (const std::optional<PickerKeyDecision> undo = undoClear(input, context))
        return *undo;
    if (const std::optional<PickerKeyDecision> entered = enterCoveringCard(input, context))
        return *entered;
    if (context.textFocus != PickerTextFocus::none) {
        if (!input.isPress)
            return passedOn();
        if (input.key == Qt::Key_Escape)
            return consumed(escapeCommand(context, PickerKeyCommand::dismissNow));
        if (hasCtrl(input) && atPosition(input, kKeycodeA, Qt::Key_A))
            return passedOn(); // the field selects its text
        // From the search field to the rows and the buttons; not over a
        // dialog, nor while an input method composes.
        if (const std::optional<PickerKeyCommand> place = placeCommand(input);
            place && context.textFocus == PickerTextFocus::searchField && !listCovered(context)
            && !context.searchComposing)
            return consumed(input.isAutoRepeat ? PickerKeyCommand::none : *place);
        // The search field's own menu edits a search; the row's menu is
        // what the keys are for here.
        if (isMenuKey(input) && takesKeyboardMenu(context))
            return consumed(input.isAutoRepeat ? PickerKeyCommand::none : PickerKeyCommand::openItemMenu);
        if (isToggleKey(input) && context.textFocus == PickerTextFocus::searchField && !listCovered(context)
            && !context.searchComposing)
            return consumed(input.isAutoRepeat ? PickerKeyCommand::none : PickerKeyCommand::toggleRow);
        const bool listKey = input.key == Qt::Key_Down || input.key == Qt::Key_Up || isTab(input);
        if (!listKey)
            return passedOn();
        if (input.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return passedOn();
        if (listCovered(context) || context.textFocus != PickerTextFocus::searchField || context.searchComposing)
            return passedOn();
        return handleLocalKey(input);
    }

    if (context.previewShowing) {
        if (input.isPress && (input.key == Qt::Key_Space || input.key == Qt::Key_Escape))
            return consumed(PickerKeyCommand::closePreview);
        return consumed();
    }
    if (listCovered(context)) {
        // The list lies beneath: its keys must not reach it. The rest go to
        // the control of the dialog that has the keyboard, if any.
        if (input.isPress && input.key == Qt::Key_Escape)
            return consumed(escapeCommand(context, PickerKeyCommand::dismissSoon));
        return passedOn();
    }
    if (!input.isPress)
        return consumed();
    if (context.focusOnButton)
        return handleButtonKey(input);
    return handleRowsKey(input, context);
}

PickerKeyDecision PickerKeyMapper::handleRowsKey(const PickerKeyInput& input, const PickerKeyContext& context)
{
    if (const std::optional<PickerKeyCommand> place = placeCommand(input))
        return consumed(input.isAutoRepeat ? PickerKeyCommand::none : *place);
    if (isFindKey(input))
        return consumed(PickerKeyCommand::focusSearch);
    // Held, it would choose and unchoose the row again and again.
    if (isToggleKey(input))
        return consumed(input.isAutoRepeat ? PickerKeyCommand::none : PickerKeyCommand::toggleRow);
    if (isPlain(input)) {
        // Held, Delete would take row after row.
        if (input.key == Qt::Key_Delete)
            return consumed(input.isAutoRepeat ? PickerKeyCommand::none : PickerKeyCommand::removeRow);
        if (input.key == Qt::Key_Right)
            return consumed(PickerKeyCommand::nextRowButton);
        if (input.key == Qt::Key_Left)
            return consumed(context.focusOnRowButton ? PickerKeyCommand::previousRowButton : PickerKeyCommand::none);
        if (context.focusOnRowButton && isPressKey(input))
            return consumed(input.isAutoRepeat ? PickerKeyCommand::none : PickerKeyCommand::pressRowButton);
    }
    return handleLocalKey(input);
}

PickerKeyDecision PickerKeyMapper::handleButtonKey(const PickerKeyInput& input)
{
    if (const std::optional<PickerKeyCommand> place = placeCommand(input))
        return consumed(input.isAutoRepeat ? PickerKeyCommand::none : *place);
    if (isFindKey(input))
        return consumed(PickerKeyCommand::focusSearch);
    if (isTab(input) && !(input.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const bool backward = input.key == Qt::Key_Backtab || input.modifiers.testFlag(Qt::ShiftModifier);
        return consumed(backward ? PickerKeyCommand::previousButton : PickerKeyCommand::nextButton);
    }
    if (isPlain(input)) {
        if (input.key == Qt::Key_Left || input.key == Qt::Key_Up)
            return consumed(PickerKeyCommand::previousButton);
        if (input.key == Qt::Key_Right || input.key == Qt::Key_Down)
            return consumed(PickerKeyCommand::nextButton);
        if (isPressKey(input))
            return consumed(input.isAutoRepeat ? PickerKeyCommand::none : PickerKeyCommand::pressButton);
    }
    // The rows' own keys would act on a row the keyboard is not on.
    if (input.key == Qt::Key_Delete || isMenuKey(input))
        return consumed();
    return handleLocalKey(input);
}

PickerKeyDecision PickerKeyMapper::handleCardKey(const PickerKeyInput& input, const PickerKeyContext& context)
{
    // Escape closes the dialog (or, from the snippet form, the picker), as
    // from any field; the card's controls have every other key.
    if (input.isPress && input.key == Qt::Key_Escape)
        return consumed(escapeCommand(context, context.textFocus != PickerTextFocus::none
                                                   ? PickerKeyCommand::dismissNow
                                                   : PickerKeyCommand::dismissSoon));
    return passedOn();
}

bool PickerKeyMapper::takesKeyboardMenu(const PickerKeyContext& context)
{
    if (context.focusInCard || listCovered(context) || context.previewShowing)
        return false;
    if (context.textFocus == PickerTextFocus::searchField)
        return !context.searchComposing;
    return context.textFocus == PickerTextFocus::none;
}

PickerKeyDecision PickerKeyMapper::handleLocalKey(const PickerKeyInput& input)
{
    const int digit = digitOf(input);
    // Holding Return or a digit must not paste again and again; holding an
    // arrow keeps moving.
    if (input.isAutoRepeat && (input.key == Qt::Key_Return || input.key == Qt::Key_Enter || digit != 0))
        return consumed();

    if (atPosition(input, kKeycodeA, Qt::Key_A))
        return consumed(hasCtrl(input) ? PickerKeyCommand::flipSelectAll : PickerKeyCommand::none);
    if (input.key == Qt::Key_Return)
        return hasCtrl(input) ? consumed(PickerKeyCommand::flipPasteSelected)
                              : consumed(PickerKeyCommand::sendAction, PickerKeyAction::enter());
    if (atPosition(input, kKeycodeM, Qt::Key_M))
        return consumed(hasCtrl(input) ? PickerKeyCommand::flipMerge : PickerKeyCommand::none);
    if (isTab(input))
        return consumed(PickerKeyCommand::sendAction, PickerKeyAction::cycleTab());
    if (isMenuKey(input))
        return consumed(input.isAutoRepeat ? PickerKeyCommand::none : PickerKeyCommand::openItemMenu);
    if (input.key == Qt::Key_Escape)
        return consumed(PickerKeyCommand::dismissSoon);
    if (input.key == Qt::Key_Down)
        return consumed(PickerKeyCommand::moveDown);
    if (input.key == Qt::Key_Up)
        return consumed(PickerKeyCommand::moveUp);
    if (digit != 0)
        return consumed(PickerKeyCommand::sendAction, PickerKeyAction::digit(digit));
    return consumed();
}

} // namespace quorvane

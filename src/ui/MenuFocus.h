#pragma once

class QMenu;

namespace quorvane {

// A menu opened from the keyboard or by a screen reader starts with its
// first entry active, so that what a screen reader reads out is where the
// keys are; a menu that the pointer opened starts with none, as menus do.
namespace MenuFocus {

// Once the menu has closed, a screen reader is told where the keyboard
// is again (Qt hands it back without a focus event). Both functions
// below do this too.
void tellFocusWhenClosed(QMenu& menu);

// Makes the first entry that can be chosen the active one, once the menu
// is on screen (for a menu about to be shown by popup() or exec()).
void activateFirstEntry(QMenu& menu);

// As activateFirstEntry(), unless a mouse button is held: a menu opened by
// a press of the pointer (a right click) leaves the choice to the pointer.
void activateFirstEntryUnlessPointer(QMenu& menu);

} // namespace MenuFocus

} // namespace quorvane

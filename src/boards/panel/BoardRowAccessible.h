#pragma once

namespace quorvane {

// What a screen reader finds in a board row: the row as a list item that
// pastes when pressed and opens its menu (selected while it has the
// keyboard, checked while in the multi-selection), the key badge as the
// text of its shortcut, the grip as a grip, and the expand control as a
// button; each off screen while out of view or under a dialog.
// Installed once, by the first row made.
void installBoardRowAccessibility();

} // namespace quorvane

#pragma once

namespace quorvane {

// What a screen reader finds in a board row: the row as a list item that
// pastes when pressed and opens its menu, the key badge as the text of its
// shortcut, the grip as a grip, and the expand control as a button.
// Installed once, by the first row made.
void installBoardRowAccessibility();

} // namespace quorvane

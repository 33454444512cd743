#pragma once

namespace quorvane {

// What a screen reader finds in a board row of the Boards tab: the row as
// a list item that opens its board when pressed and opens its menu (pin,
// rename, recolour, export, delete…), and its grip as the picture it is.
// Installed once, by the first row made.
void installBoardsTabRowAccessibility();

} // namespace quorvane

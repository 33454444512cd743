#pragma once

class QWidget;

namespace quorvane {

// What a screen reader finds in a board row of the Boards tab: the row as
// a list item that opens its board when pressed and opens its menu (pin,
// rename, recolour, export, delete…), its grip as the picture it is, and
// its items, shown, as a list of items; an item the tab's search found, as a list item that opens its board at
// the item. The keyboard's row is the selected one, and the focused one
// while the tab's list has the keyboard. Installed once, by the first row
// made.
void installBoardsTabRowAccessibility();

// `list`, which holds the rows, is a list to a screen reader, whose focused
// child is the keyboard's row while it has the keyboard.
void makeBoardsTabList(QWidget& list);

} // namespace quorvane

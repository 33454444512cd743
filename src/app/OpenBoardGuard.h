#pragma once

#include <functional>

namespace quorvane {

// Whether the board open in the panel holds work that was never saved: a
// saved board with changes, or a new board with items.
bool openBoardHasUnsavedWork();

// Replacing the open board would lose its unsaved work: the panel shows
// (with that board) and asks to save or discard first; `action` runs once
// the user chose either, never after Cancel.
void replaceOpenBoard(std::function<void()> action);

// Quitting would lose the open board's unsaved work: the panel shows and
// asks what its close asks; `quit` runs at once when nothing would be
// lost, or once the user chose Save or Don't Save, never after Cancel.
void quitAfterOpenBoard(std::function<void()> quit);

} // namespace quorvane

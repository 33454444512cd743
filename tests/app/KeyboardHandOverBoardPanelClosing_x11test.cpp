// The board panel closed by the window manager's ways (its close message,
// Alt+F4) and by its own, with and without unsaved work, and the cards over
// a panel the user came to with the keyboard (the questions before closing
// or opening another board, Add Text): a card gives back only the keyboard
// it took, so the keys after it stay in the panel; a panel that goes takes
// its board keys along, and the xterm has the keyboard, its own Ctrl+V and
// Escape included. With the settings window open behind or not.
#include "KeyboardHandOverBoardPanel.h"
// (Already read by the header above; named here so that the build gives
// this file a unit of its own, away from Xlib's macros.)
#include "KeyboardHandOver.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

const QStringList kClosings = {
    QStringLiteral("the question before closing, come to the panel and changed"),
    QStringLiteral("the question before opening another board, come to the panel and changed"),
    QStringLiteral("Add Text, come to the panel"),
    QStringLiteral("the panel"),
    QStringLiteral("the panel come to"),
    QStringLiteral("the question the window manager's close asks"),
    QStringLiteral("the question Alt+F4 asks, come to the panel"),
};

class KeyboardHandOverBoardPanelClosing : public BoardPanelHandOverTest {};

TEST_F(KeyboardHandOverBoardPanelClosing, WithoutTheSettingsWindow)
{
    runTables(false, kClosings);
}

TEST_F(KeyboardHandOverBoardPanelClosing, WithTheSettingsWindowOpenBehind)
{
    runTables(true, kClosings);
}

} // namespace

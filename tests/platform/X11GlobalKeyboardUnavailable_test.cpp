// Outside an X11 session the keyboard says so, and nothing it is asked
// pretends to have worked.
#include "platform/x11/X11GlobalKeyboard.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(X11GlobalKeyboardUnavailable, ReportsWhyAndRefusesEverything)
{
    X11GlobalKeyboard keyboard; // the test runs on Qt's offscreen platform
    EXPECT_FALSE(keyboard.isAvailable());
    EXPECT_FALSE(keyboard.unavailableReason().isEmpty());

    const KeyChord ctrlV = Qt::CTRL | Qt::Key_V;
    EXPECT_EQ(keyboard.setGrabs({ctrlV}), (QList<GrabResult>{{ctrlV, GrabStatus::Unavailable}}));
    EXPECT_FALSE(keyboard.postPaste(PasteStroke::CtrlV));
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::nullopt);
}

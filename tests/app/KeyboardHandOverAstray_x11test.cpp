// Hand-overs that go astray: one the window manager refused (as one under
// load drops a request), and a board key pressed while Add Text is still
// coming in.
#include "KeyboardHandOverPastes.h"
// (Already read by the header above; named here so that the build gives
// this file a unit of its own, away from Xlib's macros.)
#include "KeyboardHandOver.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

class KeyboardHandOverAstray : public PastesHandOverTest {};

// The window manager refuses a hand-over back to the line edit (as one
// that drops a request under load does) and takes requests again a moment
// later: the keyboard still reaches the line edit, asked for again, and
// what was meant for it arrives there and nowhere else.
TEST_F(KeyboardHandOverAstray, AHandOverTheWindowManagerRefusedIsAskedForAgain)
{
    openPanel();
    struct Case {
        const char* name;
        std::function<void()> setUp;    // the line edit is where the user works, and ours has the keyboard
        std::function<void()> handOver; // what hands the keyboard back, while refused
        std::function<bool()> handedOver;
        QString lineEditGets;
    };
    const QList<Case> cases = {
        {"the in-place editor closed by Escape",
         [this] {
             panelFields().at(1).open();
             ASSERT_TRUE(waitUntil([&] { return panelHasKeyboardIn(panelFields().at(1).field()); }));
         },
         [] { pressKey(QStringLiteral("Escape")); },
         [this] { return row(1) && !row(1)->isInlineEditing(); },
         QString::fromLatin1(kMarker)},
        {"a pick",
         [this] {
             xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
             ASSERT_TRUE(waitUntil([&] { return pickerShows(); }));
             xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
             ASSERT_TRUE(waitUntil([&] { return hasKeyboard(pickerWindow()); }));
         },
         [] { pressKey(QStringLiteral("1")); },
         [this] { return !pickerShows(); },
         kPicked + QString::fromLatin1(kMarker)},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("a refused hand-over after ") + c.name;
        SCOPED_TRACE(name);
        ASSERT_TRUE(clearLineEdit());
        xtermGotMeanwhile();
        ASSERT_TRUE(activateLineEdit());
        const quint64 target = lineEditWindow().toULongLong();
        c.setUp();
        {
            RefusesKeyboard refusing(target);
            c.handOver();
            EXPECT_TRUE(waitUntil(c.handedOver));
            // Whatever the program asked of the manager until now was refused.
            waitPastPostedEvents();
            waitForWindowManager();
        }
        const bool arrived = waitUntil([&] { return isWithin(focusedWindow(), target); });
        EXPECT_TRUE(arrived) << "the keyboard never came back to the line edit; it is on " << focusedWindow();
        if (c.lineEditGets.startsWith(kPicked)) // the pick's paste, wherever it went
            waitUntil([&] {
                return lineEdit->text().contains(kPicked) || xterm->bytes().mid(m_checkpoint).contains(kPicked.toLatin1());
            });
        const QString marker = whereTheMarkerArrives();
        EXPECT_EQ(marker, QStringLiteral("line edit"));
        putAway();
        Landing landing;
        landing.xterm = xtermGotMeanwhile();
        landing.lineEdit = lineEditGotMeanwhile();
        expectLanding(name + " (marker in " + marker.toStdString() + ")", landing, {{}, c.lineEditGets, {}});
    }
}

// A board key pressed while Add Text is still opening (its card coming
// in, the keyboard not yet asked for) pastes into the program the user
// works in, never into the card's editor.
TEST_F(KeyboardHandOverAstray, ABoardKeyPressedAsAddTextOpensGoesToTheProgram)
{
    openPanel();
    const std::string name = "a board key as Add Text opens";
    ASSERT_TRUE(clearLineEdit());
    xtermGotMeanwhile();
    ASSERT_TRUE(activateLineEdit());
    AddTextDialog* addText = panelView()->addTextDialog();
    click(findNamed(panel(), QStringLiteral("Add Text")));
    pressKey(QStringLiteral("super+alt+1"));
    const Landing landing = land(Paste::boardKey, kBoardItem.toLatin1(), [addText] { return addText->text(); });
    expectLanding(name, landing, {{}, kBoardItem, {}});
}

} // namespace

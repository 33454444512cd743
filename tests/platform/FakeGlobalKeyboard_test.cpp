// The in-memory keyboard keeps the rules of the real one, so that logic
// tested with it does not count on keys it would never receive.
#include "platform/fake/FakeGlobalKeyboard.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Drives the in-memory keyboard through grabs, key events, pasted strokes and layout changes. A
// test sets the grabs, then presses and releases chords; the return value tells whether the event
// arrived, and the handler sees it during the call.
const KeyChord kCtrlV = Qt::CTRL | Qt::Key_V;

struct Recorder {
    QList<KeyEvent> events;
    void attach(FakeGlobalKeyboard& kb)
    {
        // The handler keeps a pointer to this recorder, which must stay in place while keys are
        // sent.
        kb.setEventHandler([this](const KeyEvent& e) { events.append(e); });
    }
};

} // namespace

TEST(FakeGlobalKeyboard, OnlyGrabbedChordsArriveAndTheirPressHoldsTheKeyboard)
{
    FakeGlobalKeyboard kb;
    Recorder r;
    r.attach(kb);
    kb.setGrabs({kCtrlV});

    EXPECT_FALSE(kb.press(Qt::Key_Escape)) << "not grabbed, no hold";
    EXPECT_FALSE(kb.press(Qt::CTRL | Qt::SHIFT | Qt::Key_V)) << "grabs match modifiers exactly";
    EXPECT_TRUE(kb.press(kCtrlV));
    EXPECT_TRUE(kb.press(kCtrlV));
    // Never grabbed, but it arrives because Ctrl+V still holds the keyboard.
    EXPECT_TRUE(kb.tap(Qt::CTRL | Qt::Key_Down));
    EXPECT_TRUE(kb.release(kCtrlV));
    EXPECT_FALSE(kb.release(Qt::Key_Control)) << "the hold ended with V";

    // Two presses of V, the press and release of Down, and the release of V.
    ASSERT_EQ(r.events.size(), 5);
    EXPECT_FALSE(r.events[0].isAutoRepeat);
    EXPECT_TRUE(r.events[1].isAutoRepeat);
    EXPECT_EQ(r.events[2].key, Qt::Key_Down);
    EXPECT_TRUE(r.events[4].isRelease());
}

TEST(FakeGlobalKeyboard, StrokeEndsTheHoldAfterTheHandlerReturns)
{
    FakeGlobalKeyboard kb;
    kb.setGrabs({kCtrlV});
    std::string trace;
    kb.setEventHandler([&](const KeyEvent& e) {
        trace += e.isPress() ? "+" : "-";
        trace += e.endedByStroke ? "stroke " : "user ";
        // Only a press pastes, or the release that follows would paste again.
        if (e.isPress())
            kb.postPaste(PasteStroke::CtrlShiftV);
        trace += "returned ";
    });

    kb.press(kCtrlV);
    // A release delivered from inside the handler would give "+user -stroke returned returned "
    // instead.
    EXPECT_EQ(trace, "+user returned -stroke returned ");
    EXPECT_EQ(kb.postedStrokes(), (QList<KeyChord>{Qt::CTRL | Qt::SHIFT | Qt::Key_V}));
    EXPECT_FALSE(kb.isHoldingKeyboard());
    EXPECT_FALSE(kb.release(kCtrlV)) << "the real release no longer reaches us";
}

TEST(FakeGlobalKeyboard, ReportsChordsOfOtherProgramsAndLayoutChanges)
{
    FakeGlobalKeyboard kb;
    const KeyChord board1 = Qt::META | Qt::ALT | Qt::Key_1;
    kb.setGrabOutcome(board1, GrabStatus::TakenByAnotherProgram);
    EXPECT_EQ(kb.setGrabs({kCtrlV, board1}),
              (QList<GrabResult>{{kCtrlV, GrabStatus::Grabbed}, {board1, GrabStatus::TakenByAnotherProgram}}));
    EXPECT_FALSE(kb.press(board1));

    QSignalSpy regrabbed(&kb, &GlobalKeyboard::grabsReestablished);
    // The new outcome takes effect when the layout change grabs again, without another setGrabs().
    kb.setGrabOutcome(board1, GrabStatus::Grabbed);
    kb.changeLayout();
    ASSERT_EQ(regrabbed.size(), 1);
    EXPECT_TRUE(kb.isGrabbed(board1));

    kb.setUnavailable(QStringLiteral("no X11"));
    EXPECT_EQ(kb.setGrabs({kCtrlV}), (QList<GrabResult>{{kCtrlV, GrabStatus::Unavailable}}));
    EXPECT_FALSE(kb.postStroke(kCtrlV));
    // Without a keyboard the answer is unknown, which is neither yes nor no.
    EXPECT_EQ(kb.otherWindowHoldsKeyboardGrab(), std::nullopt);
}

// Where a paste key pressed while a window of ours without a field has the
// keyboard goes: the display server names the window, and the keys thread
// asks here, offscreen with a fake display server.
#include "TestEnvironment.h"
#include "app/OwnWindowTargets.h"
#include "platform/fake/FakeFrontApplication.h"
#include "ui/KeyboardOwner.h"
#include "ui/NativeWindowId.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace quorvane;
using namespace quorvane::test;

namespace {

constexpr quint64 kXterm = 100;

class OwnWindowTargetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FrontApp xterm;
        xterm.windowId = kXterm;
        xterm.bundleId = QStringLiteral("XTerm");
        xterm.name = QStringLiteral("XTerm");
        front.addWindow(xterm);
        front.setFrontmost(xterm);
        front.recordForeignActivation(1, xterm);
        panel.resize(200, 80);
        picker.resize(200, 80);
        settings.resize(200, 80);
    }

    void show(QWidget& window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, patienceMs));
        owner.take(&window);
    }

    FakeFrontApplication front;
    KeyboardOwner owner{&front};
    OwnWindowTargets targets{owner};
    QWidget panel;
    QWidget picker;
    QWidget settings;
};

// A window of ours that went, still named by the display server while the
// keyboard goes back, leads to the program beneath: any paste key pressed
// then pastes there. The board panel floats beside the user's work: a
// board key pressed in it pastes there too, but a tap there is the panel's.
// A window of ours that holds the keyboard pastes nowhere (the user is
// told), whatever else of ours is open.
TEST_F(OwnWindowTargetsTest, OnlyThePanelAndWindowsThatWentLeadToTheProgramBeneath)
{
    targets.setBoardPanelWindow(&panel);
    struct Row {
        const char* name;
        std::function<void()> act;
        QWidget* focused; // the window the server still names
        bool keyPastesBeneath;
        bool keyboardReturns;
    };
    const QList<Row> rows = {
        {"the panel open, holding the keyboard", [&] { show(panel); }, &panel, true, false},
        {"the picker open over the panel", [&] { show(picker); }, &picker, false, false},
        {"the picker closed", [&] { picker.hide(); }, &picker, true, true},
        {"the settings open", [&] { show(settings); }, &settings, false, false},
        {"the settings closed", [&] { settings.close(); }, &settings, true, true},
        {"the panel closed by its button", [&] { panel.hide(); }, &panel, true, true},
        {"the picker open alone", [&] { show(picker); }, &picker, false, false},
        {"the picker closed, nothing of ours left", [&] { picker.hide(); }, &picker, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A window closed loses its native window: the server still names
        // the one it had.
        const quint64 id = nativeWindowId(*row.focused);
        row.act();
        const GlobalKeyboard::FocusedWindow focused{id ? id : nativeWindowId(*row.focused),
                                                    QCoreApplication::applicationPid(), QStringLiteral("quorvane")};
        const PasteDestination target = targets.targetFor(focused);
        if (row.keyPastesBeneath) {
            EXPECT_EQ(target.kind, PasteDestination::Kind::program);
            EXPECT_EQ(target.window, kXterm);
        } else {
            EXPECT_EQ(target.kind, PasteDestination::Kind::nowhere);
            EXPECT_EQ(target.notice, OwnWindowTargets::ownWindowNotice());
        }
        const std::optional<PasteDestination> back = targets.keyboardReturnsTo(focused);
        EXPECT_EQ(back.has_value(), row.keyboardReturns);
        if (back) {
            EXPECT_EQ(back->window, kXterm);
        }
    }
}

// Once a window of ours went, the manager may put the keyboard on another
// program before the one beneath takes it back, or for a moment after: a
// paste key read then goes to the program beneath, as the keyboard does.
// Once the hand-over is done, or given up, the window named is where the
// keys go.
TEST_F(OwnWindowTargetsTest, AnotherProgramIsOnlyAStopWhileTheKeyboardGoesBack)
{
    constexpr quint64 kMousepad = 200;
    FrontApp mousepad;
    mousepad.windowId = kMousepad;
    mousepad.bundleId = QStringLiteral("Mousepad");
    front.addWindow(mousepad);
    owner.setTimings({.firstCheckMs = 20, .longestWaitMs = 40, .giveUpMs = 400, .settleMs = 20});
    const GlobalKeyboard::FocusedWindow fallback{kMousepad, 4242, QStringLiteral("Mousepad")};
    const GlobalKeyboard::FocusedWindow beneath{kXterm, 4343, QStringLiteral("XTerm")};
    struct Row {
        const char* name;
        int droppedActivations; // the manager ignores this many requests
    };
    for (const Row& row : {Row{"the program takes the keyboard back", 0}, Row{"the manager never gives it back", 1000}}) {
        SCOPED_TRACE(row.name);
        front.setActiveWindow(0);
        show(picker);
        picker.hide();
        front.setActiveWindow(kMousepad);
        front.dropActivations(row.droppedActivations);
        ASSERT_TRUE(owner.isHandingOver());
        const std::optional<PasteDestination> back = targets.keyboardReturnsTo(fallback);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->window, kXterm);
        EXPECT_EQ(back->windowClass, QStringLiteral("XTerm"));
        EXPECT_FALSE(targets.keyboardReturnsTo(beneath).has_value());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !owner.isHandingOver(); }, patienceMs));
        EXPECT_FALSE(targets.keyboardReturnsTo(fallback).has_value());
        front.dropActivations(0);
    }
}

} // namespace

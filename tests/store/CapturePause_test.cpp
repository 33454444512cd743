// Pausing capture, timed or until resumed, and the clipboard clear when the
// screen locks.
#include "StoreFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

PasteboardContents textCopy(const QString& text)
{
    PasteboardContents c;
    c.types = {QStringLiteral("text/plain")};
    c.text = text;
    return c;
}

class CapturePauseTest : public StoreFixture {
protected:
    // One look at the clipboard, waited out to its end, so that items() may be read right after.
    void tick(ClipboardManager& store)
    {
        store.checkClipboard();
        awaitCapture(store);
    }
};

TEST_F(CapturePauseTest, ATimedPauseEndsByItselfWithANotice)
{
    auto store = makeStore();
    QSignalSpy notices(store.get(), &ClipboardManager::noticeRequested);
    // 0.05 seconds are 50 ms on the store's clock. The log cuts to whole seconds, hence
    // duration=0s.
    store->pauseCapture(0.05);
    EXPECT_TRUE(store->isCaptureSnoozed());
    EXPECT_EQ(store->captureSnoozedUntil(), clock.now().addMSecs(50));
    EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_PAUSED | duration=0s")));

    ASSERT_TRUE(waitUntil([&] { return notices.count() == 1; }));
    EXPECT_EQ(notices.first().first().toString(), QStringLiteral("Capturing clipboard again"));
    EXPECT_FALSE(store->captureSnoozedUntil());
    EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_RESUMED | trigger=auto")));
}

TEST_F(CapturePauseTest, DurationIsLoggedInWholeSeconds)
{
    struct Case {
        std::optional<double> seconds;
        const char* logged;
    };
    // The fraction is cut off, not rounded: 3599.9 seconds are logged as 3599. No number at all
    // means a pause without end, whose date is distantFuture(); a new call replaces the pause
    // before it.
    const Case cases[] = {{900.0, "duration=900s"}, {3599.9, "duration=3599s"}, {std::nullopt, "duration=indefinite"}};
    auto store = makeStore();
    for (const Case& c : cases) {
        store->pauseCapture(c.seconds);
        EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_PAUSED | ") + QLatin1String(c.logged))) << c.logged;
    }
    EXPECT_EQ(store->captureSnoozedUntil(), ClipboardManager::distantFuture());
}

TEST_F(CapturePauseTest, ResumingByHandStopsTheTimerAndShowsNothing)
{
    auto store = makeStore();
    QSignalSpy notices(store.get(), &ClipboardManager::noticeRequested);
    store->pauseCapture(0.03);
    store->resumeCapture();
    EXPECT_FALSE(store->isCaptureSnoozed());
    EXPECT_TRUE(log().contains(QStringLiteral("CAPTURE_RESUMED | trigger=manual")));
    ASSERT_TRUE(waitPastTimers(150)); // past the stopped pause's end
    EXPECT_EQ(notices.count(), 0);
    EXPECT_FALSE(log().contains(QStringLiteral("trigger=auto")));
}

TEST_F(CapturePauseTest, APauseWithoutEndReplacesATimedOne)
{
    auto store = makeStore();
    store->pauseCapture(0.03);
    // The second call has to stop the first one's timer as well, or that would end the endless
    // pause after 30 ms.
    store->pauseCapture();
    ASSERT_TRUE(waitPastTimers(120)); // past the timed pause's end
    EXPECT_TRUE(store->isCaptureSnoozed());
    EXPECT_EQ(store->captureSnoozedUntil(), ClipboardManager::distantFuture());
}

TEST_F(CapturePauseTest, AZeroPauseEndsOnTheNextTurn)
{
    auto store = makeStore();
    QSignalSpy notices(store.get(), &ClipboardManager::noticeRequested);
    // Zero is a timed pause that is over at once, unlike no argument, which pauses without end. It
    // still ends through the event loop, with its notice.
    store->pauseCapture(0);
    EXPECT_TRUE(waitUntil([&] { return notices.count() == 1; }));
    EXPECT_FALSE(store->captureSnoozedUntil());
}

TEST_F(CapturePauseTest, NothingCopiedAroundOrDuringAPauseIsCaptured)
{
    auto store = makeStore();
    // Copied just before the pause, before the poll saw it.
    pasteboard.simulateCopy(textCopy(QStringLiteral("before")));
    store->pauseCapture(600.0);
    tick(*store);
    pasteboard.simulateCopy(textCopy(QStringLiteral("during")));
    tick(*store);
    // Not polled before the pause ends, so resumeCapture() itself has to account for this change;
    // otherwise the next tick would take it in.
    pasteboard.simulateCopy(textCopy(QStringLiteral("last during")));
    store->resumeCapture();
    tick(*store);
    EXPECT_TRUE(store->items().isEmpty());

    // A copy after the pause shows that capture really goes on.
    pasteboard.simulateCopy(textCopy(QStringLiteral("after")));
    tick(*store);
    EXPECT_EQ(contents(store->items()), QStringList{QStringLiteral("after")});
}

TEST_F(CapturePauseTest, ScreenLockLeavesEverythingAloneWhenTheOptionIsOff)
{
    auto store = makeStore();
    pasteboard.simulateCopy(textCopy(QStringLiteral("secret")));
    store->handleScreenLocked();
    // The simulated copy is another program's and does not count as a write.
    EXPECT_EQ(pasteboard.writeCount(), 0);
    EXPECT_FALSE(log().contains(QStringLiteral("CLIPBOARD_AUTOCLEARED")));
}

TEST_F(CapturePauseTest, ScreenLockClearsTheClipboardAndTheUndoButNotTheHistory)
{
    auto store = makeStore();
    StoreSettings s = store->settings();
    s.clearOnScreenLock = true;
    store->setSettings(s);
    // With a cutoff 60 seconds back, clear() takes the item 5 seconds old and leaves the one 600
    // seconds old, so there is something an undo could bring back.
    store->setItems({textAt(QStringLiteral("kept"), 600), textAt(QStringLiteral("cleared"), 5)});
    ASSERT_EQ(store->clear(clock.now().addSecs(-60)), 1);
    pasteboard.simulateCopy(textCopy(QStringLiteral("secret")));

    store->handleScreenLocked();
    EXPECT_TRUE(pasteboard.contents().isEmpty());
    EXPECT_FALSE(pasteboard.contents().text);
    // The clear is recorded as the store's own change, so the tick below does not treat it as a
    // copy.
    EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount());
    EXPECT_TRUE(log().contains(QStringLiteral("CLIPBOARD_AUTOCLEARED | trigger=screen_lock")));

    tick(*store);
    store->undoLastClear();
    EXPECT_EQ(contents(store->items()), QStringList{QStringLiteral("kept")});
}

} // namespace

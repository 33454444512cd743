// Board hotkey pastes: which item goes to the clipboard, the debounce of a
// bouncing key, and the paste asked for once the item is there.
#include "QuietStoreTimings.h"
#include "boards/BoardSession.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/PasteboardWriter.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

class BoardSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        const ClipboardManager::Timings timings = test::quietStoreTimings();
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, m_dir.path(), timings});
        session = std::make_unique<BoardSession>(store.get(), &clock);
        session->setTimings({.debounceMs = 250, .pasteDelayMs = 5});
        session->setItems({ClipboardItem::makeText(QStringLiteral("zero")), ClipboardItem::makeText(QStringLiteral("one"))});
    }

    void TearDown() override { DiagnosticLogger::shared().flush(); }

    QString onClipboard() const
    {
        const auto written = pasteboard.lastWritten();
        return written ? QString::fromUtf8(written->value(PasteboardWriter::plainTextType()).value_or(QByteArray()))
                       : QString();
    }

    QTemporaryDir m_dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    ManualClock clock;
    std::unique_ptr<ClipboardManager> store;
    std::unique_ptr<BoardSession> session;
};

TEST_F(BoardSessionTest, PasteWritesTheItemThenAsksForThePaste)
{
    QSignalSpy requested(session.get(), &BoardSession::pasteRequested);
    session->paste(1);
    EXPECT_EQ(onClipboard(), QStringLiteral("one"));
    EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount());
    EXPECT_EQ(requested.count(), 0); // not before the clipboard had its moment
    EXPECT_TRUE(requested.wait(5000));
}

TEST_F(BoardSessionTest, SameItemAgainWithinTheDebounceIsDropped)
{
    session->paste(0);
    clock.advance(100);
    session->paste(0); // a bouncing key
    EXPECT_EQ(pasteboard.writeCount(), 1);
    session->paste(1); // another item is not held back
    EXPECT_EQ(pasteboard.writeCount(), 2);
    clock.advance(100);
    session->paste(0); // the last start was item 1
    EXPECT_EQ(pasteboard.writeCount(), 3);
    clock.advance(250);
    session->paste(0);
    EXPECT_EQ(pasteboard.writeCount(), 4);
}

TEST_F(BoardSessionTest, IndexOutsideTheItemsIsIgnored)
{
    QSignalSpy requested(session.get(), &BoardSession::pasteRequested);
    session->paste(2);
    session->paste(-1);
    EXPECT_EQ(pasteboard.writeCount(), 0);
    // A valid paste afterwards: a request the ignored ones had started
    // would come due first and show up beside this one.
    session->paste(0);
    ASSERT_TRUE(requested.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(pasteboard.writeCount(), 1);
    EXPECT_EQ(requested.count(), 1);
}

TEST_F(BoardSessionTest, ActiveFlagIsAnnouncedOnChangeOnly)
{
    QSignalSpy changed(session.get(), &BoardSession::activeChanged);
    EXPECT_FALSE(session->isActiveThreadSafe());
    session->start();
    session->setActive(true);
    EXPECT_TRUE(session->isActiveThreadSafe());
    session->setActive(false);
    EXPECT_EQ(changed.count(), 2);
}

} // namespace

// Another program that asks too much of whoever watches the clipboard: a
// TARGETS list of 200,000 made-up types, one of 1,000,000 entries, an
// owner taking the clipboard 300 times a second. Each runs for a while and
// then leaves by itself; the program must keep answering while it runs,
// and take in an ordinary copy once it is gone.
#include "QuietStoreTimings.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11Pasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// How long a hostile owner stays: far longer than the program needs to
// answer, far shorter than what it would spend on the owner's requests
// were they not bounded.
constexpr int kOwnerSeconds = 45;

class HostileClipboardOwnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasteboard.isAvailable());
        ASSERT_TRUE(dpy);
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        StoreSettings settings;
        settings.saveHistoryToDisk = false;
        settings.save(defaults);
        store = std::make_unique<ClipboardManager>(ClipboardManager::Services{
            &pasteboard, &front, &defaults, &Clock::system(), dir.path(), quietStoreTimings()});
    }
    void TearDown() override
    {
        store.reset();
        if (dpy)
            XCloseDisplay(dpy);
    }

    // Whether `window` still holds the clipboard, asked of the X server
    // on a connection of the test's own.
    bool owns(unsigned long window) const
    {
        return XGetSelectionOwner(dpy, XInternAtom(dpy, "CLIPBOARD", False)) == window;
    }

    QTemporaryDir dir;
    // Waits for a slow owner: a busy machine can hold one back for longer
    // than the usual time-out.
    X11Pasteboard pasteboard{X11PasteboardOptions{.targetTimeoutMs = 600000}};
    X11FrontApplication front;
    UserDefaults defaults;
    Display* dpy = XOpenDisplay(nullptr);
    std::unique_ptr<ClipboardManager> store;
};

TEST_F(HostileClipboardOwnerTest, TheProgramAnswersWhileAnOwnerFloodsItAndTakesInTheNextCopy)
{
    // When the program is at work on the owner: its change counted, or,
    // of an owner that keeps taking the clipboard, a few seconds of it.
    enum class Engaged { ChangeCounted, SecondsOfChurn };
    struct Case {
        const char* what;
        QStringList args;
        Engaged engaged;
    };
    const QList<Case> cases{
        {"a TARGETS list of 200,000 made-up types",
         {QStringLiteral("targets"), QStringLiteral("200000"), QStringLiteral("200000")}, Engaged::ChangeCounted},
        {"a TARGETS list of 1,000,000 entries",
         {QStringLiteral("targets"), QStringLiteral("1000000"), QStringLiteral("3")}, Engaged::ChangeCounted},
        {"an owner taking the clipboard 300 times a second", {QStringLiteral("churn"), QStringLiteral("300")},
         Engaged::SecondsOfChurn},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 before = pasteboard.changeCount();
        ForeignClient owner(helperPath(QStringLiteral("qvhostileowner")),
                            c.args + QStringList{QStringLiteral("--for"), QString::number(kOwnerSeconds)}, {},
                            /*keepInputOpen=*/true);
        QByteArray out;
        ASSERT_TRUE(readOutputUntil(owner.process(), out, "ready\n"));
        const unsigned long window = out.mid(out.indexOf("window ") + 7).split('\n').first().toULong();
        ASSERT_TRUE(owns(window));

        // Once the program is at work on the owner, a call queued on its
        // event loop runs while the owner is still there.
        ASSERT_TRUE(waitUntil([&] {
            out += owner.process().readAllStandardOutput();
            return c.engaged == Engaged::ChangeCounted ? pasteboard.changeCount() > before : out.count("taken ") >= 2;
        }));
        std::optional<bool> ownerThereWhenAnswered;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { ownerThereWhenAnswered = owns(window); }, Qt::QueuedConnection);
        ASSERT_TRUE(waitUntil([&] { return ownerThereWhenAnswered.has_value(); }));
        EXPECT_TRUE(*ownerThereWhenAnswered);

        owner.process().write("exit\n");
        ASSERT_TRUE(waitUntil([&] { return owner.process().state() == QProcess::NotRunning; }));
        const QString plain = QStringLiteral("an ordinary copy %1").arg(++round);
        int rc = -1;
        runTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")}, &rc, plain.toUtf8());
        ASSERT_EQ(rc, 0);
        EXPECT_TRUE(waitUntil([&] { return !store->items().isEmpty() && store->items().first().content == plain; }));
    }
}

} // namespace

// The gesture as a user meets it, against the built program under openbox:
// a quick Ctrl+V pastes as usual, a held one opens the picker without
// pasting, a pick lands in the window the user came from, and the lock keys
// change nothing.
#include "ProgramUnderTest.h"
#include "TestEnvironment.h"
#include "ProgramFiles.h"
#include "XvfbServer.h"
#include "Xdotool.h"

#include <QDir>
#include <QProcess>
#include "PasteTarget.h"
#include "RawXterm.h"
#include <gtest/gtest.h>

#include <csignal>

using namespace quorvane::test;

namespace {



void copyText(const QByteArray& text)
{
    int rc = -1;
    runTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, &rc, text);
    ASSERT_EQ(rc, 0);
}

// The window the user types in.
class Target : public PasteTarget {
public:
    bool waitReady() { return waitForLine(QStringLiteral("ready"), 60000); }
    bool waitText(const QString& expected, int ms = 60000) { return waitForText(expected, ms); }
    void clearField()
    {
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        ASSERT_TRUE(waitForText(QString(), 60000)) << "the field holds \"" << text().toStdString() << "\"; it had "
                                                   << texts().join(QStringLiteral(" / ")).toStdString() << "; the log:\n"
                                                   << readLog().toStdString();
    }
    // The texts the line edit has had since the last time it was emptied.
    QStringList textsSinceCleared()
    {
        const QStringList all = texts();
        const qsizetype cleared = all.lastIndexOf(QStringLiteral("text "));
        return all.mid(cleared + 1);
    }
};

// The process whose window is the active one.
qint64 activeWindowPid()
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")})
        .trimmed()
        .toLongLong();
}

// Holds Ctrl+V down until the program has logged the `count`-th `line`:
// the hold is decided while the keys are down, however late a busy
// machine lets the program see them.
void holdCtrlVUntilLogged(const QString& line, qsizetype count)
{
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
    const bool logged = waitUntil([&] { return readLog().count(line) >= count; }, 60000);
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(logged) << readLog().toStdString();
}

TEST(PasteFlow, TapPastesHoldOpensThePickerAndAPickLandsInThePreviousWindow)
{
    QDir(supportDir()).removeRecursively();
    ProgramUnderTest app;
    ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("EVENT_TAP | ")); }, 60000)) << readLog().toStdString();
    ASSERT_TRUE(readLog().contains(QStringLiteral("result=created"))) << readLog().toStdString();

    copyText("older entry");
    ASSERT_TRUE(waitUntil([] { return readLog().count(QStringLiteral("CLIPBOARD_CAPTURE")) == 1; }));
    copyText("newest entry");
    ASSERT_TRUE(waitUntil([] { return readLog().count(QStringLiteral("CLIPBOARD_CAPTURE")) == 2; }));

    Target target;
    ASSERT_TRUE(target.waitReady());

    // A quick tap pastes the clipboard as if we were not there.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(target.waitText(QStringLiteral("newest entry"))) << target.text().toStdString();
    target.clearField();

    // NumLock and CapsLock on change nothing.
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(target.waitText(QStringLiteral("newest entry"))) << target.text().toStdString();
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")});
    target.clearField();

    // A hold opens the picker and pastes nothing: the pick that follows
    // is the first text the field gets.
    holdCtrlVUntilLogged(QStringLiteral("PICKER_OPEN"), 1);
    // The picker takes the keyboard as it comes up.
    ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == app.pid(); }, 60000));

    // The first Down shows the keyboard highlight on the newest entry, the
    // second moves it to the older one; Return pastes that into the target.
    xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(target.waitText(QStringLiteral("older entry"))) << target.text().toStdString() << readLog().toStdString();
    EXPECT_EQ(target.textsSinceCleared(), QStringList{QStringLiteral("text older entry")});
    target.clearField();

    // A second hold while the picker is open closes it, and pastes nothing
    // either: the plain paste below is the next text the field gets.
    holdCtrlVUntilLogged(QStringLiteral("PICKER_OPEN"), 2);
    holdCtrlVUntilLogged(QStringLiteral("PICKER_CLOSE | reason=second-cmdv"), 1);
    // The keyboard goes back to the field once the picker is gone.
    ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == target.pid(); }, 60000));

    // Ctrl+Shift+V pastes the text without its formatting.
    {
        ForeignClient rich(helperPath(QStringLiteral("qvclipowner")),
                           {QStringLiteral("--text"), QStringLiteral("plain words"),
                            QStringLiteral("--set"), QStringLiteral("text/html=<b>plain</b> words")},
                           {}, /*keepInputOpen=*/true);
        ASSERT_TRUE(waitUntil([] { return readLog().count(QStringLiteral("CLIPBOARD_CAPTURE")) == 3; }));
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+v")});
        ASSERT_TRUE(target.waitText(QStringLiteral("plain words"))) << target.text().toStdString();
        EXPECT_EQ(target.textsSinceCleared(), QStringList{QStringLiteral("text plain words")});
    }
}

// In a stock xterm Ctrl+V is the program's own key (vim's block select, the
// shell's literal next): a quick tap must reach it as the byte ^V, whatever
// the clipboard holds, while a pick still pastes there through the xterm's
// paste key.
TEST(PasteFlow, AQuickTapReachesAnXtermAsCtrlVAndAPickPastesThere)
{
    QDir(supportDir()).removeRecursively();
    ProgramUnderTest app;
    ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("EVENT_TAP | ")); }, 60000)) << readLog().toStdString();

    copyText("older entry");
    ASSERT_TRUE(waitUntil([] { return readLog().count(QStringLiteral("CLIPBOARD_CAPTURE")) == 1; }));
    copyText("newest entry");
    ASSERT_TRUE(waitUntil([] { return readLog().count(QStringLiteral("CLIPBOARD_CAPTURE")) == 2; }));

    RawXterm xterm;
    ASSERT_TRUE(xterm.waitFocused());
    QByteArray expected;
    // Each key is typed once the one before has arrived: the tap is given
    // back from the program's main thread, later than a key typed at once.
    const auto typed = [&](const QString& key, const QByteArray& arrives) {
        xdotool({QStringLiteral("key"), key});
        expected += arrives;
        return xterm.waitBytes(expected);
    };
    const auto seen = [&] { return xterm.bytes().toHex(' ').toStdString() + '\n' + readLog().toStdString(); };

    ASSERT_TRUE(typed(QStringLiteral("ctrl+v"), "\x16")) << seen();
    ASSERT_TRUE(typed(QStringLiteral("a"), "a")) << seen();

    // Ctrl held across several taps.
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
    ASSERT_TRUE(typed(QStringLiteral("v"), "\x16")) << seen();
    ASSERT_TRUE(typed(QStringLiteral("v"), "\x16")) << seen();
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});

    // With Num Lock on.
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    ASSERT_TRUE(typed(QStringLiteral("ctrl+v"), "\x16")) << seen();
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    EXPECT_FALSE(readLog().contains(QStringLiteral("stroke=shift-insert"))) << seen();

    // A pick: hold for the picker, move to the older entry, Return.
    holdCtrlVUntilLogged(QStringLiteral("PICKER_OPEN"), 1);
    ASSERT_TRUE(xterm.waitUnfocused());
    xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("stroke=shift-insert typed=yes")); }, 60000))
        << readLog().toStdString();
    expected += "older entry";
    EXPECT_TRUE(xterm.waitBytes(expected)) << seen();
}

} // namespace

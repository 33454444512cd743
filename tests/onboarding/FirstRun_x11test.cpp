// The first run as a new user meets it, against the built program under
// openbox: the welcome window, the practice that takes a real hold of
// Ctrl+V instead of opening the picker, "Got it", and a second start that
// goes straight to the tray.
#include "ProgramUnderTest.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

using namespace quorvane::test;

namespace {

QString readLog()
{
    QFile f(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Quorvane/quorvane.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString xdotool(const QStringList& args)
{
    return QString::fromUtf8(runTool(QStringLiteral("xdotool"), args)).trimmed();
}

// Holds Ctrl+V down until the program has logged `line`: the hold is
// decided while the keys are down, however late a busy machine lets the
// program see them.
bool holdCtrlVUntilLogged(const QString& line)
{
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
    const bool logged = waitUntil([&] { return readLog().contains(line); }, 60000);
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
    return logged;
}

QString welcomeWindow(qint64 pid)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Welcome to Quorvane$")});
}

TEST(FirstRun, WelcomePracticeGotItAndNoWelcomeAtTheNextStart)
{
    QDir(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Quorvane")).removeRecursively();
    QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Quorvane")).removeRecursively();
    {
        ProgramUnderTest app(ProgramUnderTest::User::firstStart);
        QString window;
        ASSERT_TRUE(waitUntil([&] { return !(window = welcomeWindow(app.pid())).isEmpty(); }, 60000)) << readLog().toStdString();
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("EVENT_TAP | ")); }, 60000));
        EXPECT_TRUE(readLog().contains(QStringLiteral("ONBOARDING | step=showing_welcome")));

        // "Get Started" has the keyboard focus.
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), QStringLiteral("space")});
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("ONBOARDING_GESTURE_MODE | state=on")); }, 60000))
            << readLog().toStdString();

        // The practice hold: told to the window, no picker (the program
        // does one or the other when the hold is decided).
        ASSERT_TRUE(holdCtrlVUntilLogged(QStringLiteral("ONBOARDING_GESTURE_DETECTED"))) << readLog().toStdString();
        EXPECT_FALSE(readLog().contains(QStringLiteral("PICKER_OPEN")));

        // "Got it" now has the focus.
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), QStringLiteral("space")});
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("ONBOARDING | step=completed")); }, 60000))
            << readLog().toStdString();
        ASSERT_TRUE(waitUntil([&] { return welcomeWindow(app.pid()).isEmpty(); }, 60000));
    }
    {
        ProgramUnderTest again(ProgramUnderTest::User::firstStart);
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("STARTUP_CHECK | onboarding=completed")); }, 60000))
            << readLog().toStdString();
        ASSERT_TRUE(waitUntil([] { return readLog().count(QStringLiteral("EVENT_TAP | ")) >= 2; }, 60000));
        EXPECT_TRUE(welcomeWindow(again.pid()).isEmpty());
        // Holds open the picker again.
        EXPECT_TRUE(holdCtrlVUntilLogged(QStringLiteral("PICKER_OPEN"))) << readLog().toStdString();
    }
}

} // namespace

// The first run as a new user meets it, against the built program under
// openbox: the welcome window, the practice that takes a real hold of
// Ctrl+V instead of opening the picker, "Got it", and a second start that
// goes straight to the tray.
#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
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

QString welcomeWindow(qint64 pid)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Welcome to Quorvane$")});
}

class Program {
public:
    Program()
    {
        m_proc.setProcessChannelMode(QProcess::ForwardedChannels);
        m_proc.start(QString::fromLocal8Bit(qgetenv("QUORVANE_BINARY")), {});
        m_proc.waitForStarted(5000);
    }
    ~Program()
    {
        ::kill(static_cast<pid_t>(m_proc.processId()), SIGTERM);
        if (!m_proc.waitForFinished(5000))
            m_proc.kill();
    }
    qint64 pid() const { return m_proc.processId(); }

private:
    QProcess m_proc;
};

TEST(FirstRun, WelcomePracticeGotItAndNoWelcomeAtTheNextStart)
{
    QDir(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Quorvane")).removeRecursively();
    QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Quorvane")).removeRecursively();
    {
        Program app;
        QString window;
        ASSERT_TRUE(waitUntil([&] { return !(window = welcomeWindow(app.pid())).isEmpty(); }, 15000)) << readLog().toStdString();
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("EVENT_TAP | ")); }, 10000));
        EXPECT_TRUE(readLog().contains(QStringLiteral("ONBOARDING | step=showing_welcome")));

        // "Get Started" has the keyboard focus.
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), QStringLiteral("space")});
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("ONBOARDING_GESTURE_MODE | state=on")); }, 10000))
            << readLog().toStdString();

        // The practice hold: told to the window, no picker.
        xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
        QThread::msleep(600); // the user holds the keys
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("ONBOARDING_GESTURE_DETECTED")); }, 5000))
            << readLog().toStdString();
        EXPECT_FALSE(readLog().contains(QStringLiteral("PICKER_OPEN")));

        // "Got it" now has the focus.
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), QStringLiteral("space")});
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("ONBOARDING | step=completed")); }, 5000))
            << readLog().toStdString();
        ASSERT_TRUE(waitUntil([&] { return welcomeWindow(app.pid()).isEmpty(); }, 5000));
    }
    {
        Program again;
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("STARTUP_CHECK | onboarding=completed")); }, 15000))
            << readLog().toStdString();
        ASSERT_TRUE(waitUntil([] { return readLog().count(QStringLiteral("EVENT_TAP | ")) >= 2; }, 10000));
        EXPECT_TRUE(welcomeWindow(again.pid()).isEmpty());
        // Holds open the picker again.
        xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
        QThread::msleep(600);
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
        EXPECT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("PICKER_OPEN")); }, 5000));
    }
}

} // namespace

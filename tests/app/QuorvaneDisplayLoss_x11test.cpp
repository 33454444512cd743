// The built program when its X server goes away, as when the session ends
// or the display is closed: it ends cleanly, says so in its log, and what
// it had not yet written of the history is saved.
#include "TestEnvironment.h"
#include "ProgramFiles.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace quorvane::test;

namespace {




// The test's own display comes back when the test ends.
class DisplayRestorer {
public:
    ~DisplayRestorer() { qputenv("DISPLAY", m_display); }

private:
    QByteArray m_display = qgetenv("DISPLAY");
};

} // namespace

TEST(DisplayLoss, TheProgramEndsInOrderAndSavesTheHistoryWhenItsDisplayCloses)
{
    const DisplayRestorer restorer;
    // Several rounds: the crash this guards against depended on which thread
    // noticed the loss first.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        QDir(supportDir()).removeRecursively();
        XvfbServer session; // the program's display, apart from the test's own; DISPLAY names it now
        ASSERT_TRUE(session.start(/*withWindowManager=*/false));

        QProcess app;
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(programBinary(), {});
        ASSERT_TRUE(app.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("] EVENT_TAP | ")); }, 60000))
            << readLog().toStdString();

        const QString copied = QStringLiteral("copied just before the end %1").arg(round);
        int rc = -1;
        runTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")},
                &rc, copied.toUtf8());
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("] CLIPBOARD_CAPTURE")); }, 60000))
            << readLog().toStdString();

        session.stop();
        ASSERT_TRUE(app.waitForFinished(60000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
        const QString log = readLog();
        const qsizetype lost = log.indexOf(QStringLiteral("] DISPLAY_LOST | action=quit"));
        EXPECT_GE(lost, 0) << log.toStdString();
        EXPECT_GT(log.indexOf(QStringLiteral("] APP_QUIT"), lost), lost);
        // Written at the end, if the two seconds of quiet before the usual
        // save had not passed yet.
        EXPECT_TRUE(historyHolds(copied));
    }
}

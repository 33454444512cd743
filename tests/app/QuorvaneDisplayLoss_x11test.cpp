// The built program when its X server goes away, as when the session ends
// or the display is closed: it ends cleanly, says so in its log, and what
// it had not yet written of the history is saved.
#include "TestEnvironment.h"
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

QString supportDir() { return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Quorvane"); }

QString readLog()
{
    QFile f(supportDir() + QStringLiteral("/quorvane.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool historyHolds(const QString& text)
{
    QFile f(supportDir() + QStringLiteral("/ClipboardHistory/history.json"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonArray items = QJsonDocument::fromJson(f.readAll()).array();
    return std::any_of(items.begin(), items.end(),
                       [&](const QJsonValue& v) { return v.toObject().value(QStringLiteral("content")).toString() == text; });
}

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
        app.start(QString::fromLocal8Bit(qgetenv("QUORVANE_BINARY")), {});
        ASSERT_TRUE(app.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("] EVENT_TAP | ")); }, 30000))
            << readLog().toStdString();

        const QString copied = QStringLiteral("copied just before the end %1").arg(round);
        int rc = -1;
        runTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")},
                &rc, copied.toUtf8());
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("] CLIPBOARD_CAPTURE")); }, 30000))
            << readLog().toStdString();

        session.stop();
        ASSERT_TRUE(app.waitForFinished(30000));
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

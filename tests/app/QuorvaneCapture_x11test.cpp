// The program as a user meets it: started in an X session, it turns what
// other programs copy into history items, skips what it must not keep, and
// has the same history after a restart.
#include "ProgramUnderTest.h"
#include "TestEnvironment.h"
#include "ProgramFiles.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace quorvane::test;

namespace {




std::optional<QJsonObject> findRecord(const std::function<bool(const QJsonObject&)>& pred)
{
    for (const QJsonValue& v : readHistory())
        if (pred(v.toObject()))
            return v.toObject();
    return std::nullopt;
}

bool waitForRecord(const std::function<bool(const QJsonObject&)>& pred, int ms = 60000)
{
    return waitUntil([&] { return findRecord(pred).has_value(); }, ms);
}

void copyWithXclip(const QString& type, const QByteArray& data)
{
    QStringList args{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")};
    if (!type.isEmpty())
        args << QStringLiteral("-t") << type;
    int rc = -1;
    runTool(QStringLiteral("xclip"), args, &rc, data);
    ASSERT_EQ(rc, 0);
}

class CaptureFlow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QDir(supportDir()).removeRecursively(); }
};

TEST_F(CaptureFlow, CopiesBecomeItemsSkipsAreLoggedAndHistorySurvivesRestart)
{
    QTemporaryDir files;
    auto app = std::make_unique<ProgramUnderTest>();
    ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("] ACCESSIBILITY")); }, 60000))
        << readLog().toStdString();

    // Plain text from xclip (it offers only UTF8_STRING). What is on the
    // clipboard when the watch starts is never taken, so on a slow start
    // the copy is made again until it is seen.
    ASSERT_TRUE(waitUntil([] {
        copyWithXclip(QString(), "plain text from xclip");
        return waitForRecord([](const QJsonObject& o) { return o.value("content").toString() == "plain text from xclip"; }, 3000);
    }, 60000));

    // Text with HTML and RTF from a Qt program.
    {
        ForeignClient owner(helperPath(QStringLiteral("qvclipowner")),
                            {QStringLiteral("--text"), QStringLiteral("rich words"),
                             QStringLiteral("--set"), QStringLiteral("text/html=<b>rich</b> words"),
                             QStringLiteral("--set"), QStringLiteral("text/rtf={\\rtf1 rich words}")},
                            {}, /*keepInputOpen=*/true);
        ASSERT_TRUE(waitForRecord([](const QJsonObject& o) {
            return o.value("content").toString() == "rich words" && o.contains("htmlBase64") && o.contains("rtfBase64");
        })) << QJsonDocument(readHistory()).toJson().toStdString() << readLog().toStdString();
        const auto rec = findRecord([](const QJsonObject& o) { return o.value("content").toString() == "rich words"; });
        EXPECT_EQ(QByteArray::fromBase64(rec->value("htmlBase64").toString().toLatin1()), QByteArray("<b>rich</b> words"));
    }

    // An image.
    const QString png = files.filePath(QStringLiteral("pic.png"));
    {
        QImage img(300, 200, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        ASSERT_TRUE(img.save(png));
        QFile f(png);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        copyWithXclip(QStringLiteral("image/png"), f.readAll());
    }
    ASSERT_TRUE(waitForRecord([](const QJsonObject& o) { return o.value("isImage").toBool(); }));
    const auto image = findRecord([](const QJsonObject& o) { return o.value("isImage").toBool(); });
    EXPECT_EQ(image->value("preview").toString(), QStringLiteral("Image — 300 × 200"));
    EXPECT_TRUE(QFile::exists(supportDir() + "/ClipboardHistory/images/" + image->value("imageFileName").toString()));

    // A file.
    const QString doc = files.filePath(QStringLiteral("report.pdf"));
    {
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
    }
    copyWithXclip(QStringLiteral("text/uri-list"), QUrl::fromLocalFile(doc).toEncoded() + "\r\n");
    ASSERT_TRUE(waitForRecord([&](const QJsonObject& o) { return o.value("isFile").toBool() && o.value("filePath").toString() == doc; }));

    // Marked as secret by a password manager: skipped before any data is read.
    {
        ForeignClient owner(helperPath(QStringLiteral("qvclipowner")),
                            {QStringLiteral("--text"), QStringLiteral("s3cret-value"),
                             QStringLiteral("--set"), QStringLiteral("x-kde-passwordManagerHint=secret")},
                            {}, /*keepInputOpen=*/true);
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("CAPTURE_SKIPPED | reason=privacy_marker")); }))
            << readLog().toStdString();
    }

    // Copied while a password manager's window is active: the window
    // manager has named it the active one before the copy is made (the
    // window may hear of its focus sooner).
    {
        ForeignClient window(helperPath(QStringLiteral("qvwindow")),
                             {QStringLiteral("--title"), QStringLiteral("Vault"), QStringLiteral("--class"), QStringLiteral("KeePassXC")},
                             {}, /*keepInputOpen=*/true);
        QByteArray out;
        ASSERT_TRUE(waitUntil([&] {
            out += window.process().readAllStandardOutput();
            return out.contains("focus in");
        }, 60000));
        const QByteArray id = out.mid(out.indexOf("window ") + 7).split('\n').first().trimmed();
        ASSERT_TRUE(waitUntil([&] {
            return runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed() == id;
        }, 60000));
        copyWithXclip(QString(), "vault entry");
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("reason=preset_password_manager")); }));
    }

    // Skips are decided when the copy is seen, so once the four kept items
    // are saved the skipped ones can no longer appear.
    ASSERT_TRUE(waitUntil([] { return readHistory().size() == 4; }, 60000)) << readHistory().size();
    EXPECT_FALSE(findRecord([](const QJsonObject& o) { return o.value("content").toString().contains("s3cret"); }));
    EXPECT_FALSE(findRecord([](const QJsonObject& o) { return o.value("content").toString() == "vault entry"; }));
    const int itemCount = readHistory().size();
    EXPECT_EQ(itemCount, 4);

    // What the user copied never reaches the log.
    const QString log = readLog();
    for (const char* secret : {"plain text from xclip", "rich words", "s3cret-value", "vault entry"})
        EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;

    // A second start hands over to the running one and ends.
    {
        QProcess second;
        second.start(programBinary(), {});
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(second.exitCode(), 0);
    }

    // Restart: the same items come back and are written again unchanged.
    app->stop();
    const QJsonArray before = readHistory();
    app = std::make_unique<ProgramUnderTest>();
    ASSERT_TRUE(waitUntil([] { return readLog().count(QStringLiteral("] ACCESSIBILITY")) == 2; }, 60000));
    // Quitting writes what was loaded back out.
    app->stop();
    const QJsonArray after = readHistory();
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].toObject().value("id"), before[i].toObject().value("id"));
    EXPECT_TRUE(QFile::exists(supportDir() + "/ClipboardHistory/images/" + image->value("imageFileName").toString()));
}

} // namespace

// The history's long texts in files of their own: written once, off the
// way of the saves after them; named by the records written after that;
// read back at start, also from a history written before they were kept
// apart; swept only once no history on disk names them; and whatever a
// kill interrupts, the history left on disk reads whole with every copy
// saved before it.
#include "EndsWithTest.h"
#include "FullDisk.h"
#include "TestEnvironment.h"
#include "platform/Clock.h"
#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"
#include "store/PersistentClipboardItem.h"
#include "FileBytes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// A long text of every kind of character the file must keep: escapes,
// letters beyond Latin-1, a pair, and a lone half.
QString longText(const QString& what, qsizetype units = 3 * HistoryTexts::minimumLength)
{
    const QString pair = QStringLiteral("\U0001F44D");
    const QString piece = what + QStringLiteral(" \"quoted\" back\\slash\n\ttab \x01 caf\u00e9 \u4e2d ") + pair + pair[0];
    return piece.repeated(units / piece.size() + 1);
}

// A huge text held one byte a character, as most copies are.
QString hugeText(qsizetype units) { return QStringLiteral("0123456789abcdef").repeated(units / 16); }

QJsonArray recordsIn(const QString& path) { return QJsonDocument::fromJson(readFile(path)).array(); }

QStringList contents(const QList<ClipboardItem>& items)
{
    QStringList out;
    for (const ClipboardItem& item : items)
        out << (item.content.size() > 64 ? QStringLiteral("long %1").arg(item.content.size()) : item.content.toString());
    return out;
}

ino_t inodeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class HistoryTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = root.filePath(QStringLiteral("ClipboardHistory"));
        DiagnosticLogger::shared().setLogDirectory(root.filePath(QStringLiteral("log")));
    }

    QString historyPath() const { return dir + QStringLiteral("/history.json"); }
    QString textPath(const QString& name) const { return dir + QStringLiteral("/texts/") + name; }
    QStringList textFiles() const
    {
        return QDir(dir + QStringLiteral("/texts")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                               QDir::Name);
    }

    QTemporaryDir root;
    QString dir;
    ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9))};
};

// The save right after a huge copy writes the others and goes on; once
// the text is in its file, the records name it, and the saves after that
// write neither it nor its file again.
TEST_F(HistoryTextsTest, ALongTextIsWrittenOnceAndTheSavesAfterItOnlyNameIt)
{
    HistoryFile history(dir, clock);
    const QString huge = longText(QStringLiteral("huge"), 4 << 20);
    QList<ClipboardItem> items{ClipboardItem::makeText(huge), ClipboardItem::makeText(QStringLiteral("older"))};

    const HistoryFile::SaveResult first = history.save(items);
    EXPECT_TRUE(first.historyWritten);
    EXPECT_EQ(first.textsWriting, 1);
    QJsonArray records = recordsIn(historyPath());
    ASSERT_EQ(records.size(), 1) << "the huge copy joins once its text is on disk";
    EXPECT_EQ(records[0].toObject().value(QStringLiteral("content")), QStringLiteral("older"));

    history.waitForTexts();
    const QString name = uuidText(items[0].id) + QStringLiteral(".json");
    ASSERT_EQ(textFiles(), QStringList{name});
    const ino_t written = inodeOf(textPath(name));
    for (int later = 0; later < 3; ++later) {
        const HistoryFile::SaveResult saved = history.save(items);
        EXPECT_TRUE(saved.historyWritten);
        EXPECT_EQ(saved.textsWriting, 0);
        EXPECT_LT(QFileInfo(historyPath()).size(), 4096) << later;
        EXPECT_EQ(inodeOf(textPath(name)), written) << later;
        records = recordsIn(historyPath());
        ASSERT_EQ(records.size(), items.size());
        EXPECT_EQ(records[later].toObject().value(QStringLiteral("contentFileName")), name);
        EXPECT_EQ(records[later].toObject().value(QStringLiteral("content")), QString());
        items.prepend(ClipboardItem::makeText(QStringLiteral("copy %1").arg(later)));
    }

    const HistoryFile::LoadResult loaded = HistoryFile(dir, clock).load();
    EXPECT_EQ(loaded.droppedRecords, 0);
    ASSERT_EQ(loaded.items.size(), 4);
    EXPECT_TRUE(loaded.items[2].content == huge);
    EXPECT_EQ(loaded.items[3].content, QStringLiteral("older"));
}

// A history written before long texts were kept apart holds them in its
// records: it reads as it is, and every save keeps the text until its own
// file is written, which the saves after that name instead.
TEST_F(HistoryTextsTest, AnOlderHistoryHoldingALongTextKeepsItUntilItsFileIsWritten)
{
    const QString old = longText(QStringLiteral("kept in its record"));
    const ClipboardItem item = ClipboardItem::makeText(old);
    QDir().mkpath(dir);
    writeFile(historyPath(),
              QJsonDocument(QJsonArray{PersistentClipboardItem::fromItem(item, std::nullopt).toJson(DateStyle::ReferenceSeconds),
                                       PersistentClipboardItem::fromItem(ClipboardItem::makeText(QStringLiteral("small")),
                                                                         std::nullopt)
                                           .toJson(DateStyle::ReferenceSeconds)})
                  .toJson(QJsonDocument::Compact));

    HistoryFile history(dir, clock);
    const HistoryFile::LoadResult loaded = history.load();
    EXPECT_EQ(loaded.droppedRecords, 0);
    ASSERT_EQ(contents(loaded.items), (QStringList{QStringLiteral("long %1").arg(old.size()), QStringLiteral("small")}));
    EXPECT_TRUE(loaded.items[0].content == old);

    const HistoryFile::SaveResult first = history.save(loaded.items);
    EXPECT_EQ(first.textsWriting, 1);
    QJsonArray records = recordsIn(historyPath());
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].toObject().value(QStringLiteral("content")).toString(), old);

    history.waitForTexts();
    history.save(loaded.items);
    records = recordsIn(historyPath());
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].toObject().value(QStringLiteral("contentFileName")),
              uuidText(item.id) + QStringLiteral(".json"));
    EXPECT_TRUE(HistoryFile(dir, clock).load().items[0].content == old);
}

// An edited long text gets a file of its own: until it is written the
// history keeps naming the text as it was, whose file stays as long as a
// history on disk names it.
TEST_F(HistoryTextsTest, AnEditedLongTextNeverReplacesTheFileTheHistoryNames)
{
    HistoryFile history(dir, clock);
    ClipboardItem item = ClipboardItem::makeText(longText(QStringLiteral("first")));
    history.save({item});
    history.waitForTexts();
    history.save({item});
    const QString firstName = uuidText(item.id) + QStringLiteral(".json");
    ASSERT_EQ(textFiles(), QStringList{firstName});

    const QString edited = longText(QStringLiteral("edited"));
    item.content = edited;
    EXPECT_EQ(history.save({item}).textsWriting, 1);
    EXPECT_EQ(recordsIn(historyPath())[0].toObject().value(QStringLiteral("contentFileName")), firstName)
        << "the item as it was last saved";
    history.waitForTexts();
    history.save({item});
    const QString secondName = uuidText(item.id) + QStringLiteral("-2.json");
    EXPECT_EQ(recordsIn(historyPath())[0].toObject().value(QStringLiteral("contentFileName")), secondName);
    EXPECT_EQ(textFiles(), QStringList{secondName});
    EXPECT_TRUE(HistoryFile(dir, clock).load().items[0].content == edited);
}

// The sweep takes a text file only once a history file that does not
// name it reached the disk, and never one a set-aside copy names.
TEST_F(HistoryTextsTest, ATextFileGoesOnlyOnceNoHistoryOnDiskNamesIt)
{
    const ClipboardItem item = ClipboardItem::makeText(longText(QStringLiteral("named")));
    const ClipboardItem small = ClipboardItem::makeText(QStringLiteral("small"));
    const QString name = uuidText(item.id) + QStringLiteral(".json");
    {
        HistoryFile history(dir, clock);
        history.save({item});
        history.waitForTexts();
        ASSERT_TRUE(history.save({item}).historyWritten);
        HistoryFile::SaveResult failed;
        {
            FileSizeLimit limit(64);
            failed = history.save({small});
        }
        EXPECT_FALSE(failed.historyWritten);
        EXPECT_EQ(textFiles(), QStringList{name}) << "the history on disk still names it";
    }

    // A copy of that history set aside names it too.
    writeFile(dir + QStringLiteral("/history.json.unreadable-20250301-140509"), readFile(historyPath()));
    {
        HistoryFile history(dir, clock);
        history.load();
        EXPECT_TRUE(history.save({small}).historyWritten);
        EXPECT_EQ(textFiles(), QStringList{name});
    }

    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("/history.json.unreadable-20250301-140509")));
    HistoryFile history(dir, clock);
    history.load();
    EXPECT_TRUE(history.save({small}).historyWritten);
    EXPECT_TRUE(textFiles().isEmpty()) << textFiles().join(u' ').toStdString();
}

// A text file that went is lost like a picture that went; one that cannot
// be read for now costs its item this run, and the history is copied
// aside before a save leaves the item out.
TEST_F(HistoryTextsTest, ATextFileGoneOrUnreadableCostsOnlyItsItem)
{
    const ClipboardItem gone = ClipboardItem::makeText(longText(QStringLiteral("gone")));
    const ClipboardItem damaged = ClipboardItem::makeText(longText(QStringLiteral("damaged")));
    const QList<ClipboardItem> items{gone, damaged, ClipboardItem::makeText(QStringLiteral("small"))};
    {
        HistoryFile history(dir, clock);
        history.save(items);
        history.waitForTexts();
        history.save(items);
    }
    ASSERT_TRUE(QFile::remove(textPath(uuidText(gone.id) + QStringLiteral(".json"))));
    const QString damagedPath = textPath(uuidText(damaged.id) + QStringLiteral(".json"));
    writeFile(damagedPath, readFile(damagedPath).chopped(1));

    HistoryFile history(dir, clock);
    const HistoryFile::LoadResult loaded = history.load();
    EXPECT_EQ(contents(loaded.items), QStringList{QStringLiteral("small")});
    EXPECT_EQ(loaded.droppedRecords, 2);
    EXPECT_EQ(loaded.undecodableRecords, 1);
    const HistoryFile::SaveResult saved = history.save(loaded.items);
    EXPECT_FALSE(saved.keptCopyPath.isEmpty());
    EXPECT_TRUE(QFile::exists(damagedPath)) << "a set-aside copy names it";
}

// Where a file system has no nameless files, a text write killed before
// its rename leaves a hidden twin: the next start removes it, and nothing
// of the user's that only looks like one.
TEST_F(HistoryTextsTest, WhatAKilledTextWriteLeftGoesAtTheNextStart)
{
    QDir().mkpath(dir + QStringLiteral("/texts"));
    const QString twin = QStringLiteral(".6F9619FF-8B86-D011-B42D-00C04FC964FF.json.quorvane-save-qWeRty");
    writeFile(textPath(twin), "\"cut sh");
    writeFile(textPath(QStringLiteral(".notes.quorvane-save-mine")), "kept");
    HistoryFile(dir, clock).load();
    EXPECT_EQ(textFiles(), QStringList{QStringLiteral(".notes.quorvane-save-mine")});
}

TEST_F(HistoryTextsTest, TheFolderAndItsFilesAreTheUsersAlone)
{
    QDir().mkpath(dir + QStringLiteral("/texts"));
    QFile::setPermissions(dir + QStringLiteral("/texts"), QFileDevice::Permissions(0x7755));
    HistoryFile history(dir, clock);
    history.load();
    const ClipboardItem item = ClipboardItem::makeText(longText(QStringLiteral("private")));
    history.save({item});
    history.waitForTexts();

    const auto mode = [](const QString& path) { return QFileInfo(path).permissions() & 0x7077; };
    EXPECT_EQ(mode(dir + QStringLiteral("/texts")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(mode(textPath(uuidText(item.id) + QStringLiteral(".json"))), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// --- A kill at any moment ----------------------------------------------------

namespace {

constexpr qsizetype hugeUnits = 32 << 20;
constexpr int hugeCopy = 3;

QString copyText(int n) { return QStringLiteral("copy %1").arg(n); }

} // namespace

// Run by the test below in a process of its own, which it kills: puts a
// new copy on top and saves, again and again, the third copy huge; after
// each save it prints the newest copy the file holds and whether it holds
// the huge one.
TEST(HistoryTextsKillChild, SavesAsCopiesCome)
{
    const QString dir = qEnvironmentVariable("QUORVANE_HISTORY_CHILD");
    if (dir.isEmpty())
        GTEST_SKIP() << "run by AKillAtAnyMomentLeavesEveryCopySaved";
    HistoryFile history(dir);
    QList<ClipboardItem> items = history.load().items;
    for (int n = 1; n < 100000; ++n) {
        items.prepend(ClipboardItem::makeText(n == hugeCopy ? hugeText(hugeUnits) : copyText(n)));
        const HistoryFile::SaveResult saved = history.save(items);
        if (saved.historyWritten) {
            std::printf("saved %d %d\n", n, saved.textsWriting == 0 && n >= hugeCopy ? 1 : 0);
            std::fflush(stdout);
        }
        QThread::msleep(2);
    }
}

TEST_F(HistoryTextsTest, AKillAtAnyMomentLeavesEveryCopySaved)
{
    // When the program is killed: right after the save that handed the
    // huge text over, and a moment later, while it is being written; a few
    // saves later; as it joined the history; and well after.
    struct Case {
        const char* what;
        int afterSaves;   // of copies after the huge one
        int afterJoining; // -1: whether it joined or not
        int delayMs;      // from the save seen to the kill
    };
    const Case cases[] = {
        {"at the save of the huge copy", 0, -1, 0},
        {"a moment after it", 0, -1, 2},
        {"a little later", 0, -1, 6},
        {"a few saves later", 4, -1, 0},
        {"as the huge copy joined", 0, 0, 0},
        {"later still", 0, 5, 0},
    };
    const QString old = longText(QStringLiteral("from an older history"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        writeFile(historyPath(), QJsonDocument(QJsonArray{PersistentClipboardItem::fromItem(ClipboardItem::makeText(old),
                                                                                              std::nullopt)
                                                              .toJson(DateStyle::ReferenceSeconds)})
                                     .toJson(QJsonDocument::Compact));

        QProcess child;
        endWithTheTest(child);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVANE_HISTORY_CHILD"), dir);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--test-file=HistoryTexts_test"),
                     QStringLiteral("--gtest_filter=HistoryTextsKillChild.*")});
        ASSERT_TRUE(child.waitForStarted());
        int saved = 0;
        bool hugeSaved = false;
        int savesSinceJoining = -1;
        const auto due = [&] {
            if (c.afterJoining >= 0)
                return savesSinceJoining >= c.afterJoining;
            return saved >= hugeCopy + c.afterSaves;
        };
        // Read as the lines come, so that the kill follows the save it
        // waits for closely.
        QDeadlineTimer deadline(120000);
        while (!due() && !deadline.hasExpired() && child.state() == QProcess::Running) {
            if (!child.canReadLine()) {
                child.waitForReadyRead(1000);
                continue;
            }
            const QList<QByteArray> fields = child.readLine().trimmed().split(' ');
            if (fields.size() != 3 || fields[0] != "saved")
                continue;
            saved = fields[1].toInt();
            if (fields[2] == "1") {
                hugeSaved = true;
                ++savesSinceJoining;
            }
        }
        ASSERT_TRUE(due()) << "saved " << saved << ", huge " << hugeSaved;
        if (c.delayMs > 0)
            QThread::msleep(c.delayMs);
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(30000));

        const HistoryFile::LoadResult loaded = HistoryFile(dir, clock).load();
        EXPECT_FALSE(loaded.fileMovedAside);
        EXPECT_EQ(loaded.droppedRecords, 0);
        QHash<QString, ClipboardItem> byContent;
        for (const ClipboardItem& item : loaded.items)
            byContent.insert(item.content.size() > 64 ? QStringLiteral("long %1").arg(item.content.size())
                                                      : item.content.toString(),
                             item);
        for (int n = 1; n <= saved; ++n)
            if (n != hugeCopy)
                EXPECT_TRUE(byContent.contains(copyText(n))) << n << " of " << saved;
        const auto olderOne = byContent.constFind(QStringLiteral("long %1").arg(old.size()));
        ASSERT_NE(olderOne, byContent.cend());
        EXPECT_TRUE(olderOne->content == old);
        if (hugeSaved) {
            const auto huge = byContent.constFind(QStringLiteral("long %1").arg(hugeUnits));
            ASSERT_NE(huge, byContent.cend());
            EXPECT_TRUE(huge->content == hugeText(hugeUnits));
        }
    }
}

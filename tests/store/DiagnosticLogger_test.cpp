/*
 * Runs the shared logger against real files in a temporary folder: a test logs entries, waits for
 * them with a flush, then reads the log back and compares whole lines or the text after the stamp.
 * Formatting and escaping are checked directly through static functions, without a file. The
 * logger, its accessibility check and its app version outlive a single test, so the fixture
 * redirects the logger before each test and clears the check afterwards. A test that looks at the
 * files itself has to flush first, as `lines()` and `bodies()` do.
 */
#include "store/DiagnosticLogger.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace quorvane;

namespace {

// Points the shared logger at a fresh folder for one test.
class DiagnosticLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Flushed before the switch, so that entries an earlier test left pending cannot turn up
        // in this test's folder.
        logger().flush();
        logger().setLogDirectory(m_dir.path());
    }
    void TearDown() override
    {
        // The folder is removed only when the fixture is destroyed, after this call, so pending
        // lines are written while it still exists. The check is cleared here as well because a
        // failed ASSERT leaves a test body before its own reset.
        logger().flush();
        DiagnosticLogger::setAccessibilityCheck(nullptr);
    }

    static DiagnosticLogger& logger() { return DiagnosticLogger::shared(); }
    QString dir() const { return m_dir.path(); }

    // Splitting "A\nB\n" at line feeds gives "A", "B" and an empty last piece, which is taken off.
    // A log that cannot be opened gives an empty list, so the size or content check of the calling
    // test fails.
    QStringList lines()
    {
        logger().flush();
        QFile f(logger().logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        EXPECT_EQ(out.takeLast(), QString()) << "every line ends in a line feed";
        return out;
    }

    // The line without its "[stamp] " prefix.
    QStringList bodies()
    {
        QStringList out;
        // Cuts at the first "] " only, so the same characters inside a value survive. With a
        // 23-character stamp the bracket is at index 24 and the text starts at 26.
        for (const QString& l : lines())
            out << l.mid(l.indexOf(QStringLiteral("] ")) + 2);
        return out;
    }

    // Owner, group and other bits only (the "user" bits mirror the owner's).
    static QFile::Permissions modeOf(const QString& path)
    {
        // Without the mask an exact comparison with owner bits would fail, since Qt also reports
        // what the current user may do.
        return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    }

    // Returns void because ASSERT_TRUE needs it; a failure ends this helper but not the test that
    // called it. The file is closed on return, so its full size is visible to the logger's next
    // write.
    static void writeFile(const QString& path, qint64 size, char fill)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(size, fill));
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DiagnosticLoggerTest, LineHasLocalTimeStampEventAndSortedDetails)
{
    // A millisecond of slack on either side, as the stamp holds nothing finer than milliseconds.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    logger().log(QStringLiteral("PASTE"), {{QStringLiteral("type"), QStringLiteral("text")},
                                           {QStringLiteral("count"), QStringLiteral("1")}});
    const QStringList written = lines();
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

    ASSERT_EQ(written.size(), 1);
    // The details went in with type before count, so the pattern also checks that they were
    // reordered.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\] PASTE \| count=1 type=text$)"));
    const auto match = shape.match(written.first());
    ASSERT_TRUE(match.hasMatch()) << written.first().toStdString();
    // The parsed text is taken as local time, so a stamp written in UTC would miss the range
    // wherever local time differs from it.
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

TEST_F(DiagnosticLoggerTest, FormatsEntries)
{
    struct Case {
        const char* name;
        QString event;
        LogDetails details;
        QString expected;
    };
    // Keys are ordered by character code, not as in a dictionary: "Z" is 90 and "a" is 97, so Z
    // comes first.
    const std::vector<Case> cases = {
        {"no details, no separator", QStringLiteral("APP_QUIT"), {}, QStringLiteral("APP_QUIT")},
        {"keys sorted, upper-case first",
         QStringLiteral("E"),
         {{QStringLiteral("b"), QStringLiteral("2")},
          {QStringLiteral("a"), QStringLiteral("1")},
          {QStringLiteral("Z"), QStringLiteral("0")},
          {QStringLiteral("nameLen"), QStringLiteral("4")}},
         QStringLiteral("E | Z=0 a=1 b=2 nameLen=4")},
        {"spaces, = and bars stay as they are",
         QStringLiteral("APP_START"),
         {{QStringLiteral("version"), QStringLiteral("1.4 (212)")},
          {QStringLiteral("x"), QStringLiteral("a=b | c")}},
         QStringLiteral("APP_START | version=1.4 (212) x=a=b | c")},
        {"empty value", QStringLiteral("E"), {{QStringLiteral("k"), QString()}},
         QStringLiteral("E | k=")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiagnosticLogger::formatEntry(c.event, c.details), c.expected) << c.name;
}

TEST_F(DiagnosticLoggerTest, EscapesLineBreaksAndBackslashes)
{
    // Each backslash is doubled again by the C++ literal: "\\\\n" is two backslashes and an n,
    // while an escaped line feed, "\\n", is one backslash and an n.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a\nb"), QStringLiteral("a\\nb")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a\\r\\nb")},
        {QStringLiteral("C:\\temp"), QStringLiteral("C:\\\\temp")},
        // An escaped-looking text stays distinguishable from a real break.
        {QStringLiteral("\\n"), QStringLiteral("\\\\n")},
        {QString(), QString()},
    };
    for (const auto& [raw, escaped] : cases)
        EXPECT_EQ(DiagnosticLogger::escape(raw), escaped) << raw.toStdString();

    // The event name and the keys are escaped too, not just the values.
    EXPECT_EQ(DiagnosticLogger::formatEntry(QStringLiteral("E\nVIL"),
                                            {{QStringLiteral("k\r"), QStringLiteral("v\n")}}),
              QStringLiteral("E\\nVIL | k\\r=v\\n"));
}

// A stranger's name or file name (a board's, an archive entry's) reaches
// the log only escaped and cut: no NUL, terminal escape or direction
// override, and no megabyte-long line in a log that goes with reports.
TEST_F(DiagnosticLoggerTest, HiddenCharactersAreShownAndLongValuesCut)
{
    // The NUL case passes its length because `fromUtf16` would otherwise stop at the NUL and test
    // only "a". Accented letters and emoji have to come through unchanged.
    const std::vector<std::pair<QString, QString>> cases = {
        {QString::fromUtf16(u"a\u0000b", 3), QStringLiteral("a\\x00b")},
        {QStringLiteral("\x1b[31mred"), QStringLiteral("\\x1b[31mred")},
        {QStringLiteral("tab\there\x7f"), QStringLiteral("tab\\x09here\\x7f")},
        {QString::fromUtf16(u"abc\u202Egnp.exe"), QStringLiteral("abc\\u202egnp.exe")},
        {QString::fromUtf16(u"line\u2028sep"), QStringLiteral("line\\u2028sep")},
        {QString::fromUtf16(u"caf\u00e9 \U0001F600"), QString::fromUtf16(u"caf\u00e9 \U0001F600")},
    };
    for (const auto& [raw, escaped] : cases)
        EXPECT_EQ(DiagnosticLogger::escape(raw), escaped) << escaped.toStdString();

    // The cut mark comes on top of this limit and gives the original length: a million characters
    // become 300 plus the 18 of "...(1000000 chars)".
    constexpr qsizetype maxValueChars = 300; // what a value keeps
    const QString huge(1000000, u'x');
    const QString line = DiagnosticLogger::formatEntry(QStringLiteral("BOARD_IMPORT"), {{QStringLiteral("name"), huge}});
    EXPECT_EQ(line, QStringLiteral("BOARD_IMPORT | name=") + QString(maxValueChars, u'x')
                        + QStringLiteral("...(1000000 chars)"));
    // A cut never splits a character in two.
    const QString faces = QString(maxValueChars - 1, u'x') + QString::fromUtf16(u"\U0001F600\U0001F600");
    // 299 x's put the first half of an emoji at index 299 and its second half at 300, so a plain
    // cut after 300 units would keep just the first half. The check finds no such half at all, so
    // the emoji has to go as a whole.
    const QString cut = DiagnosticLogger::formatEntry(QStringLiteral("E"), {{QStringLiteral("k"), faces}});
    EXPECT_FALSE(cut.contains(QChar(0xD83D))) << "a lone half of a pair";
}

TEST_F(DiagnosticLoggerTest, ValueCannotForgeALine)
{
    logger().logError(QStringLiteral("import"),
                      QStringLiteral("bad\n[2024-01-01 00:00:00.000] APP_START | version=fake"));
    const QStringList written = bodies();
    // A line feed written raw would make two lines here, the second looking like a genuine start
    // record.
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.first(),
              QStringLiteral("ERROR | context=import error=bad\\n[2024-01-01 00:00:00.000] APP_START "
                             "| version=fake"));
}

TEST_F(DiagnosticLoggerTest, TypedEventsWriteTheirDetails)
{
    DiagnosticLogger::setAccessibilityCheck([] { return true; });
    logger().logError(QStringLiteral("snippet_translate"));
    logger().logError(QStringLiteral("llm_classify"), QStringLiteral("timeout"));
    // A detail without a value is left out entirely: no source here, and no error in the first
    // entry above.
    logger().logClipboardCapture(QStringLiteral("image"), std::nullopt);
    logger().logClipboardCapture(QStringLiteral("text"), QStringLiteral("Text Editor"));
    logger().logPaste(QStringLiteral("multi"), 3);
    logger().logPickerOpened(1234567);
    logger().logEventTapRetry(2, 5);
    logger().logEventTapResult(true, 0);
    // Nothing has been flushed yet, and the entry just logged must still say ax_trusted=true, so
    // the check has to be asked when the event is logged, not when it is written. With no check
    // set, the answer is false.
    DiagnosticLogger::setAccessibilityCheck(nullptr);
    logger().logEventTapResult(false, 4);

    EXPECT_EQ(bodies(), (QStringList{
                            QStringLiteral("ERROR | context=snippet_translate"),
                            QStringLiteral("ERROR | context=llm_classify error=timeout"),
                            QStringLiteral("CLIPBOARD_CAPTURE | type=image"),
                            QStringLiteral("CLIPBOARD_CAPTURE | source=Text Editor type=text"),
                            QStringLiteral("PASTE | count=3 type=multi"),
                            QStringLiteral("PICKER_OPEN | items=1234567"),
                            QStringLiteral("EVENT_TAP_RETRY | attempt=2/5"),
                            QStringLiteral("EVENT_TAP | ax_trusted=true result=created retry=0"),
                            QStringLiteral("EVENT_TAP | ax_trusted=false result=FAILED retry=4"),
                        }));
}

TEST_F(DiagnosticLoggerTest, StartupRecordCarriesVersionSystemAndPermission)
{
    DiagnosticLogger::setAppVersion(QStringLiteral("1.4 (212)"));
    DiagnosticLogger::setAccessibilityCheck([] { return true; });
    logger().logStartup();
    DiagnosticLogger::setAccessibilityCheck(nullptr);
    logger().logStartup();

    const QStringList written = bodies();
    ASSERT_EQ(written.size(), 2);
    // Hardware and system differ between machines, so they only have to be non-empty; the version
    // is fixed by the call above.
    static const QRegularExpression shape(QStringLiteral(
        R"(^APP_START \| accessibility=(granted|not_granted) hardware=\S.* os=\S.*, kernel \S+ version=1\.4 \(212\)$)"));
    const auto first = shape.match(written[0]);
    const auto second = shape.match(written[1]);
    ASSERT_TRUE(first.hasMatch()) << written[0].toStdString();
    ASSERT_TRUE(second.hasMatch()) << written[1].toStdString();
    EXPECT_EQ(first.captured(1), QStringLiteral("granted"));
    EXPECT_EQ(second.captured(1), QStringLiteral("not_granted"));
}

TEST_F(DiagnosticLoggerTest, RotatesOnlyAboveTwoMebibytes)
{
    const QString log = logger().logPath();
    const QString old = logger().oldLogPath();
    EXPECT_EQ(QFileInfo(old).path(), dir());

    // Exactly at the threshold: the line is appended to the same file.
    writeFile(log, DiagnosticLogger::maxLogSize, 'a');
    logger().log(QStringLiteral("AT_LIMIT"));
    // Without this wait the next check could pass merely because the line had not been written
    // yet.
    logger().flush();
    EXPECT_FALSE(QFileInfo::exists(old));
    // The size is judged before the line is added, so a log may end up above the limit by its last
    // line.
    EXPECT_GT(QFileInfo(log).size(), DiagnosticLogger::maxLogSize);

    // One byte over: the file replaces an earlier old generation and the
    // line starts a new file.
    writeFile(old, 10, 'o');
    writeFile(log, DiagnosticLogger::maxLogSize + 1, 'b');
    logger().log(QStringLiteral("OVER_LIMIT"));
    EXPECT_EQ(bodies(), QStringList{QStringLiteral("OVER_LIMIT")});
    QFile rotated(old);
    ASSERT_TRUE(rotated.open(QIODevice::ReadOnly));
    // Comparing the whole content shows that the ten old bytes were replaced rather than added to,
    // and that the new line did not go into the rotated file.
    EXPECT_EQ(rotated.readAll(), QByteArray(DiagnosticLogger::maxLogSize + 1, 'b'));
}

TEST_F(DiagnosticLoggerTest, RecreatesADeletedFileAndCreatesPrivateFiles)
{
    logger().log(QStringLiteral("FIRST"));
    // FIRST has to be on disk before the removal, or it could land in the recreated file and break
    // the comparison below.
    logger().flush();
    ASSERT_TRUE(QFile::remove(logger().logPath()));
    logger().log(QStringLiteral("SECOND"));
    EXPECT_EQ(bodies(), QStringList{QStringLiteral("SECOND")});
    EXPECT_EQ(modeOf(logger().logPath()), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(DiagnosticLoggerTest, CreatesAMissingFolderPrivately)
{
    // Two levels are missing, "support" and "Quorvane"; the mode is checked on the inner one. The
    // owner's execute bit is what lets the owner enter the folder.
    const QString nested = dir() + QStringLiteral("/support/Quorvane");
    logger().setLogDirectory(nested);
    logger().log(QStringLiteral("HELLO"));
    EXPECT_EQ(bodies(), QStringList{QStringLiteral("HELLO")});
    EXPECT_EQ(modeOf(nested), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(DiagnosticLoggerTest, LinesFromManyThreadsStayWholeAndInOrder)
{
    constexpr int threads = 8;
    constexpr int perThread = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // `t` is captured by value because the loop goes on changing it while the workers run.
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                DiagnosticLogger::shared().log(
                    QStringLiteral("SEQ"),
                    {{QStringLiteral("t"), QString::number(t)}, {QStringLiteral("i"), QString::number(i)}});
        });
    }
    // All workers are joined before reading, so the flush in `bodies()` covers all 4000 entries.
    for (auto& w : workers)
        w.join();

    const QStringList written = bodies();
    ASSERT_EQ(written.size(), threads * perThread);
    static const QRegularExpression shape(QStringLiteral(R"(^SEQ \| i=(\d+) t=(\d+)$)"));
    // Holds the number expected next from each thread. Lines of different threads may interleave
    // freely; only the order within one thread is checked.
    std::vector<int> next(threads, 0);
    for (const QString& line : written) {
        const auto m = shape.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        const int t = m.captured(2).toInt();
        EXPECT_EQ(m.captured(1).toInt(), next[t]) << "thread " << t;
        // Continues from the number seen, so one lost line fails once: after 0, 1, 3 the next
        // expected is 4, not 2.
        next[t] = m.captured(1).toInt() + 1;
    }
}

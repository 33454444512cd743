#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"
#include "EndsWithTest.h"
#include "FullDisk.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <limits>
#include <mutex>
#include <unistd.h>

using namespace quorvane;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString dir() const { return m_dir.path(); }
    QString path() const { return m_dir.path() + QStringLiteral("/settings.json"); }

    void writeRaw(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static QByteArray readAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList filesInDir() const
    {
        return QDir(dir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString valuesDir() const { return m_dir.path() + QStringLiteral("/settings.values"); }
    QStringList valueFiles() const
    {
        return QDir(valuesDir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QTemporaryDir m_dir;
};

// What the settings' writing did, where, as its work watch tells it; it can
// hold the writer at the start of its first file until let go.
class WorkLog {
public:
    struct Entry {
        SettingsWork work;
        QString name;
        bool onCallersThread;
    };

    explicit WorkLog(UserDefaults& defaults, bool hold = false) : m_defaults(defaults), m_held(hold)
    {
        defaults.setWorkWatch([this, caller = QThread::currentThread()](SettingsWork work, const QString& name) {
            std::unique_lock lock(m_mutex);
            m_entries.append({work, name, QThread::currentThread() == caller});
            if (work != SettingsWork::writingFile || !m_held)
                return;
            m_holding = true;
            m_changed.notify_all();
            // Generous, and a fault shows as a failed wait, not a hang.
            m_heldOut = !m_changed.wait_for(lock, std::chrono::milliseconds(test::patienceMs), [this] { return !m_held; });
            m_holding = false;
        });
    }

    ~WorkLog()
    {
        letGo();
        m_defaults.flush();
        m_defaults.setWorkWatch({});
    }
    WorkLog(const WorkLog&) = delete;
    WorkLog& operator=(const WorkLog&) = delete;

    // Waits until the writer is held in a file.
    bool waitUntilHolding()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(test::patienceMs), [this] { return m_holding; });
    }
    void letGo()
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }

    QList<Entry> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    QStringList filesWritten() const
    {
        QStringList names;
        for (const Entry& e : entries())
            if (e.work == SettingsWork::writingFile)
                names << e.name;
        return names;
    }
    bool anyOnCallersThread() const
    {
        const QList<Entry> all = entries();
        return std::any_of(all.cbegin(), all.cend(), [](const Entry& e) { return e.onCallersThread; });
    }
    bool heldOut() const
    {
        std::lock_guard lock(m_mutex);
        return m_heldOut;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    UserDefaults& m_defaults;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<Entry> m_entries;
    bool m_held;
    bool m_holding = false;
    bool m_heldOut = false;
};

QByteArray longBytes(qsizetype size, char fill)
{
    QByteArray bytes(size, fill);
    bytes[0] = '\0'; // not text
    return bytes;
}

} // namespace

TEST_F(UserDefaultsTest, EveryTypeSurvivesARoundTrip)
{
    struct Case {
        QString key;
        QVariant value;
        QVariant expected; // what comes back, with its type
    };
    const QByteArray bytes("\x00\x01\xff quick pins\n", 15);
    const QVariantList mixed{QVariant(qint64(1)), QStringLiteral("a"), true, QVariant(2.5), bytes,
                             QStringList{QStringLiteral("x")}};
    const QVariantMap nested{{QStringLiteral("n"), QVariant(qint64(3))},
                             {QStringLiteral("inner"), QVariantMap{{QStringLiteral("b"), false}}},
                             {QStringLiteral("list"), mixed}};
    const std::vector<Case> cases = {
        {QStringLiteral("boolTrue"), true, true},
        {QStringLiteral("boolFalse"), false, false},
        {QStringLiteral("int"), 50, QVariant(qint64(50))},
        {QStringLiteral("intZero"), 0, QVariant(qint64(0))},
        {QStringLiteral("intHuge"), QVariant(qint64(9007199254740993LL)), QVariant(qint64(9007199254740993LL))},
        {QStringLiteral("intMin"), QVariant(std::numeric_limits<qint64>::min()),
         QVariant(std::numeric_limits<qint64>::min())},
        {QStringLiteral("doubleZero"), 0.0, 0.0},
        {QStringLiteral("doubleWhole"), 30.0, 30.0},
        {QStringLiteral("doubleFraction"), 0.1, 0.1},
        {QStringLiteral("doubleInf"), -std::numeric_limits<double>::infinity(),
         -std::numeric_limits<double>::infinity()},
        {QStringLiteral("string"), QStringLiteral("dark"), QStringLiteral("dark")},
        {QStringLiteral("stringEmpty"), QString(""), QString("")},
        {QStringLiteral("stringUnicode"), QStringLiteral("Grüße ✂ \"q\" \\ \n"),
         QStringLiteral("Grüße ✂ \"q\" \\ \n")},
        {QStringLiteral("bytes"), bytes, bytes},
        {QStringLiteral("bytesEmpty"), QByteArray(), QByteArray()},
        {QStringLiteral("stringsEmpty"), QStringList(), QStringList()},
        {QStringLiteral("strings"), QStringList{QStringLiteral("de"), QStringLiteral("fr")},
         QStringList{QStringLiteral("de"), QStringLiteral("fr")}},
        {QStringLiteral("stringsUnicode"), QStringList{QStringLiteral("Grüße ✂"), QStringLiteral("\"q\" \\ \n"), QString()},
         QStringList{QStringLiteral("Grüße ✂"), QStringLiteral("\"q\" \\ \n"), QString()}},
        {QStringLiteral("listEmpty"), QVariantList(), QVariantList()},
        {QStringLiteral("list"), mixed, mixed},
        {QStringLiteral("map"), nested, nested},
    };

    {
        UserDefaults defaults(path());
        for (const Case& c : cases)
            defaults.set(c.key, c.value);
        // Read back at once, a value is what a reload gives.
        for (const Case& c : cases) {
            const auto v = defaults.object(c.key);
            ASSERT_TRUE(v) << c.key.toStdString();
            EXPECT_EQ(v->typeId(), c.expected.typeId()) << c.key.toStdString();
            EXPECT_EQ(*v, c.expected) << c.key.toStdString();
        }
    }
    UserDefaults reloaded(path());
    EXPECT_FALSE(reloaded.loadProblem());
    for (const Case& c : cases) {
        const auto v = reloaded.object(c.key);
        ASSERT_TRUE(v) << c.key.toStdString();
        EXPECT_EQ(v->typeId(), c.expected.typeId()) << c.key.toStdString();
        EXPECT_EQ(*v, c.expected) << c.key.toStdString();
    }

    // NaN is never equal to itself, so it is checked on its own.
    {
        UserDefaults defaults(path());
        defaults.set(QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN());
    }
    const auto nan = UserDefaults(path()).doubleValue(QStringLiteral("nan"));
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
}

TEST_F(UserDefaultsTest, TypedReadsAnswerOnlyForTheirType)
{
    UserDefaults d; // in memory
    d.set(QStringLiteral("int"), 50);
    d.set(QStringLiteral("wholeDouble"), 0.0);
    d.set(QStringLiteral("fraction"), 1.5);
    d.set(QStringLiteral("bool"), true);
    d.set(QStringLiteral("string"), QStringLiteral("50"));
    d.set(QStringLiteral("stringsAsList"), QVariantList{QStringLiteral("a"), QStringLiteral("b")});
    d.set(QStringLiteral("mixedList"), QVariantList{QStringLiteral("a"), 1});

    EXPECT_EQ(d.integerValue(QStringLiteral("int")), 50);
    EXPECT_EQ(d.integerValue(QStringLiteral("wholeDouble")), 0);
    EXPECT_FALSE(d.integerValue(QStringLiteral("fraction")));
    EXPECT_FALSE(d.integerValue(QStringLiteral("string")));
    EXPECT_FALSE(d.integerValue(QStringLiteral("bool")));
    EXPECT_EQ(d.doubleValue(QStringLiteral("int")), 50.0);
    EXPECT_EQ(d.doubleValue(QStringLiteral("fraction")), 1.5);
    EXPECT_FALSE(d.doubleValue(QStringLiteral("string")));
    EXPECT_FALSE(d.boolValue(QStringLiteral("int")));
    EXPECT_FALSE(d.boolValue(QStringLiteral("string")));
    EXPECT_EQ(d.boolValue(QStringLiteral("bool")), true);
    EXPECT_FALSE(d.stringValue(QStringLiteral("int")));
    EXPECT_FALSE(d.dataValue(QStringLiteral("string")));
    EXPECT_EQ(d.stringListValue(QStringLiteral("stringsAsList")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(d.stringListValue(QStringLiteral("mixedList")));
    EXPECT_FALSE(d.stringListValue(QStringLiteral("string")));
    EXPECT_FALSE(d.object(QStringLiteral("absent")));
    EXPECT_FALSE(d.contains(QStringLiteral("absent")));
}

TEST_F(UserDefaultsTest, RemovingAndRefusedValues)
{
    {
        UserDefaults d(path());
        d.set(QStringLiteral("a"), 1);
        d.set(QStringLiteral("b"), 2);
        d.remove(QStringLiteral("a"));
        d.set(QStringLiteral("b"), QVariant()); // an invalid value removes too
        d.set(QStringLiteral("c"), 3);
        // A type the file cannot hold is refused, not stored in another form.
        d.set(QStringLiteral("c"), QDateTime::currentDateTimeUtc());
        d.set(QStringLiteral("d"), QVariantList{QDateTime::currentDateTimeUtc()});
    }
    UserDefaults reloaded(path());
    EXPECT_FALSE(reloaded.contains(QStringLiteral("a")));
    EXPECT_FALSE(reloaded.contains(QStringLiteral("b")));
    EXPECT_EQ(reloaded.integerValue(QStringLiteral("c")), 3);
    EXPECT_FALSE(reloaded.contains(QStringLiteral("d")));
}

// A save killed at its rename leaves a whole copy of the settings beside
// them; the next start removes it, says so, and reads the settings
// themselves. The copies a user keeps before editing the file stay.
TEST_F(UserDefaultsTest, ALoadRemovesWhatAKilledSaveLeftAndNothingOfTheUsers)
{
    {
        UserDefaults first(path());
        first.set(QStringLiteral("maxRemember"), 80);
    }
    const QString twin = QStringLiteral(".settings.json.quorvane-save-XyZ4bc");
    const QStringList own{QStringLiteral("settings.json.backup"), QStringLiteral("settings.json.XyZabc")};
    for (const QString& name : own + QStringList{twin})
        QFile::copy(path(), QFileInfo(path()).dir().filePath(name));
    UserDefaults reopened(path());
    EXPECT_EQ(reopened.integerValue(QStringLiteral("maxRemember")), 80);
    EXPECT_EQ(reopened.removedLeftovers(), QStringList{twin});
    QStringList expected = own + QStringList{QStringLiteral("settings.json")};
    expected.sort();
    QStringList left = QFileInfo(path()).dir().entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(UserDefaultsTest, UnreadableFileIsMovedAsideAndReported)
{
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty file", QByteArray()},
        {"not JSON", QByteArrayLiteral("{\"version\":1,\"values\":{\"maxRemember\":")},
        {"JSON array", QByteArrayLiteral("[1,2]")},
        {"unknown version", QByteArrayLiteral(R"({"version":2,"values":{}})")},
        {"values not an object", QByteArrayLiteral(R"({"version":1,"values":[]})")},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)},
    };
    static const QRegularExpression asideName(
        QStringLiteral(R"(^settings\.json\.unreadable-\d{8}-\d{6}(-\d+)?$)"));

    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        const QStringList before = filesInDir();
        writeRaw(content);

        UserDefaults d(path());
        ASSERT_TRUE(d.loadProblem());
        const QString aside = *d.loadProblem();
        EXPECT_TRUE(asideName.match(QFileInfo(aside).fileName()).hasMatch()) << aside.toStdString();
        EXPECT_FALSE(before.contains(QFileInfo(aside).fileName())) << "an earlier copy was overwritten";
        EXPECT_EQ(readAll(aside), content);
        EXPECT_FALSE(QFileInfo::exists(path()));
        EXPECT_FALSE(d.contains(QStringLiteral("maxRemember")));

        // New settings go to a fresh file; the moved copy stays as it was.
        d.set(QStringLiteral("maxRemember"), 10);
        d.flush();
        EXPECT_EQ(UserDefaults(path()).integerValue(QStringLiteral("maxRemember")), 10);
        EXPECT_EQ(readAll(aside), content);
        QFile::remove(path());
    }
}

TEST_F(UserDefaultsTest, FileThatCannotBeMovedIsNeverOverwritten)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind root";
    writeRaw("garbage");
    // A read-only folder: the file cannot be renamed, nor replaced.
    QFile::setPermissions(dir(), QFile::ReadOwner | QFile::ExeOwner);
    {
        UserDefaults d(path());
        EXPECT_EQ(d.loadProblem(), path());
        d.set(QStringLiteral("maxRemember"), 10);
        EXPECT_EQ(d.integerValue(QStringLiteral("maxRemember")), 10); // memory still works
    }
    QFile::setPermissions(dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readAll(path()), QByteArrayLiteral("garbage"));
}

TEST_F(UserDefaultsTest, UnknownTagDropsOnlyThatValue)
{
    writeRaw(R"({"version":1,"values":{
        "good": {"int": 7},
        "future": {"color": "red"},
        "twoTags": {"int": 1, "bool": true},
        "badInList": {"list": [{"int": 1}, {"weird": 2}]},
        "fractionAsInt": {"int": 1.5},
        "badBase64": {"data": "***"},
        "notTagged": 5,
        "strings": {"strings": ["a", 1]},
        "alsoGood": {"strings": ["de"]}
    }})");
    UserDefaults d(path());
    EXPECT_FALSE(d.loadProblem());
    EXPECT_EQ(d.integerValue(QStringLiteral("good")), 7);
    EXPECT_EQ(d.stringListValue(QStringLiteral("alsoGood")), QStringList{QStringLiteral("de")});
    for (const char* dropped :
         {"future", "twoTags", "badInList", "fractionAsInt", "badBase64", "notTagged", "strings"})
        EXPECT_FALSE(d.contains(QString::fromLatin1(dropped))) << dropped;
}

TEST_F(UserDefaultsTest, WritesAtomicallyIntoAPrivateFile)
{
    const QString nested = dir() + QStringLiteral("/config/Quorvane/settings.json");
    UserDefaults d(nested);
    EXPECT_FALSE(d.loadProblem()); // a missing file is no problem
    for (int i = 0; i < 20; ++i)
        d.set(QStringLiteral("n"), i);
    d.flush();

    EXPECT_EQ(QDir(QFileInfo(nested).path())
                  .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("settings.json")});
    EXPECT_EQ(QFileInfo(nested).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(UserDefaults(nested).integerValue(QStringLiteral("n")), 19);
    EXPECT_EQ(QFileInfo(QFileInfo(nested).path()).permissions() & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Several values at once, and readable text on disk.
    d.setValues({{QStringLiteral("a"), true}, {QStringLiteral("b"), QStringLiteral("x")}});
    d.flush();
    const QByteArray text = readAll(nested);
    EXPECT_TRUE(text.contains(R"("a": {)")) << text.constData();
    EXPECT_TRUE(text.contains(R"("bool": true)")) << text.constData();
    EXPECT_TRUE(text.contains(R"("version": 1)")) << text.constData();
}

TEST_F(UserDefaultsTest, InMemoryDefaultsWriteNoFile)
{
    UserDefaults d;
    d.set(QStringLiteral("k"), QStringLiteral("v"));
    d.setValues({{QStringLiteral("j"), 2}});
    EXPECT_EQ(d.stringValue(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(d.integerValue(QStringLiteral("j")), 2);
    EXPECT_TRUE(d.filePath().isEmpty());
    EXPECT_FALSE(d.loadProblem());
    EXPECT_TRUE(filesInDir().isEmpty());
}

TEST_F(UserDefaultsTest, StandardOpensTheConfigFolderUnlessReplaced)
{
    EXPECT_EQ(UserDefaults::standard().filePath(),
              AppPaths::current().configDir() + QStringLiteral("/settings.json"));
    UserDefaults mine;
    UserDefaults::setStandard(&mine);
    EXPECT_EQ(&UserDefaults::standard(), &mine);
    UserDefaults::setStandard(nullptr);
    EXPECT_NE(&UserDefaults::standard(), &mine);
}

// The disk is full: the change stays in memory, the file keeps the values
// it had, and the failure is told, not swallowed; the next change that
// fits writes everything.
TEST_F(UserDefaultsTest, FailedWriteIsReportedAndTheFileKeepsItsValues)
{
    UserDefaults d(path());
    d.set(QStringLiteral("kept"), QStringLiteral("old"));
    d.flush();
    ASSERT_FALSE(d.lastWriteError());
    const QByteArray before = readAll(path());

    QStringList failures;
    d.setWriteFailureHandler([&](const QString& error) { failures << error; });
    {
        test::FileSizeLimit limit(64);
        d.set(QStringLiteral("kept"), QStringLiteral("new"));
        d.flush();
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_FALSE(failures.first().isEmpty());
    EXPECT_EQ(d.lastWriteError(), failures.first());
    EXPECT_EQ(d.stringValue(QStringLiteral("kept")), QStringLiteral("new"));
    EXPECT_EQ(readAll(path()), before);

    d.set(QStringLiteral("other"), true);
    d.flush();
    EXPECT_FALSE(d.lastWriteError());
    EXPECT_EQ(UserDefaults(path()).stringValue(QStringLiteral("kept")), QStringLiteral("new"));
}

TEST_F(UserDefaultsTest, SettingsOthersCouldReadBecomePrivateAtLoad)
{
    UserDefaults(path()).set(QStringLiteral("a"), true);
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    UserDefaults reloaded(path());
    EXPECT_EQ(reloaded.boolValue(QStringLiteral("a")), true);
    EXPECT_EQ(QFileInfo(path()).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
}

// A change is in memory at once and written on the writer's thread: the
// caller never waits for the disk, even while a write is under way, and
// the changes made meanwhile all go into the one write after it.
TEST_F(UserDefaultsTest, ChangesAreWrittenOffTheCallersThreadAndThoseMadeDuringAWriteJoinTheNext)
{
    UserDefaults d(path());
    WorkLog work(d, true);
    d.set(QStringLiteral("first"), 1);
    ASSERT_TRUE(work.waitUntilHolding());

    for (int i = 0; i < 50; ++i) {
        d.set(QStringLiteral("n"), i);
        EXPECT_EQ(d.integerValue(QStringLiteral("n")), i);
    }
    d.setData(QStringLiteral("made"), [] { return QByteArrayLiteral("made later"); });
    d.remove(QStringLiteral("first"));
    EXPECT_FALSE(d.contains(QStringLiteral("first")));
    work.letGo();
    d.flush();

    EXPECT_FALSE(work.heldOut());
    EXPECT_EQ(work.filesWritten(), (QStringList{QStringLiteral("settings.json"), QStringLiteral("settings.json")}));
    EXPECT_FALSE(work.anyOnCallersThread());
    UserDefaults reloaded(path());
    EXPECT_EQ(reloaded.integerValue(QStringLiteral("n")), 49);
    EXPECT_EQ(reloaded.dataValue(QStringLiteral("made")), QByteArrayLiteral("made later"));
    EXPECT_FALSE(reloaded.contains(QStringLiteral("first")));
}

// A data value given by its maker is made once: by the writer when no one
// asks for it first, else by the first reader; a newer value set before it
// was written is never made.
TEST_F(UserDefaultsTest, AValueGivenByItsMakerIsMadeOnceByWhoeverNeedsItFirst)
{
    std::atomic<int> made{0};
    UserDefaults d(path());
    WorkLog work(d, true);
    d.set(QStringLiteral("hold"), true);
    ASSERT_TRUE(work.waitUntilHolding());
    const auto maker = [&made](const char* text) {
        return [&made, text] {
            ++made;
            return QByteArray(text);
        };
    };
    d.setData(QStringLiteral("replaced"), maker("never"));
    d.setData(QStringLiteral("replaced"), maker("newer"));
    d.setData(QStringLiteral("read"), maker("asked"));
    EXPECT_EQ(d.dataValue(QStringLiteral("read")), QByteArrayLiteral("asked"));
    EXPECT_EQ(d.object(QStringLiteral("read")), QVariant(QByteArrayLiteral("asked")));
    EXPECT_EQ(made, 1);
    work.letGo();
    d.flush();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(UserDefaults(path()).dataValue(QStringLiteral("replaced")), QByteArrayLiteral("newer"));
    // A plain value set over one given by its maker replaces it.
    d.setData(QStringLiteral("read"), maker("replaced by a text"));
    d.set(QStringLiteral("read"), QStringLiteral("plain"));
    EXPECT_EQ(d.stringValue(QStringLiteral("read")), QStringLiteral("plain"));
    d.flush();
    EXPECT_EQ(UserDefaults(path()).stringValue(QStringLiteral("read")), QStringLiteral("plain"));
}

// A long value lives in a file of its own beside settings.json, named
// there: a small change writes settings.json alone, a long value is
// written again only when it changes, and whatever is written reads back
// with its type.
TEST_F(UserDefaultsTest, LongValuesLiveInFilesOfTheirOwnWrittenOnlyWhenTheyChange)
{
    const QByteArray library = longBytes(3 * 1024 * 1024, 'x');
    QStringList manyWords;
    for (int i = 0; i < 20000; ++i)
        manyWords << QStringLiteral("org.example.tool%1").arg(i);
    const QString longText(200000, QChar(0x00E9));
    const QVariantList longList{manyWords, QVariant(qint64(7)), library.left(100000)};
    {
        UserDefaults d(path());
        d.set(QStringLiteral("pinnedItems"), library);
        d.set(QStringLiteral("excluded"), manyWords);
        d.set(QStringLiteral("text"), longText);
        d.set(QStringLiteral("list"), longList);
        d.set(QStringLiteral("small"), 1);
        d.flush();
        EXPECT_LT(QFileInfo(path()).size(), 4096);
        EXPECT_EQ(valueFiles().size(), 4) << valueFiles().join(QLatin1Char(' ')).toStdString();
        for (const QString& name : valueFiles())
            EXPECT_EQ(QFileInfo(valuesDir() + QLatin1Char('/') + name).permissions() & 0x7077,
                      QFile::ReadOwner | QFile::WriteOwner) << name.toStdString();
        EXPECT_EQ(QFileInfo(valuesDir()).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        WorkLog work(d);
        d.set(QStringLiteral("small"), 2);
        d.flush();
        EXPECT_EQ(work.filesWritten(), QStringList{QStringLiteral("settings.json")});
        work.clear();
        d.set(QStringLiteral("pinnedItems"), library + "more");
        d.flush();
        ASSERT_EQ(work.filesWritten().size(), 2);
        EXPECT_TRUE(work.filesWritten().at(0).startsWith(QStringLiteral("pinnedItems."))) << work.filesWritten().at(0).toStdString();
        EXPECT_EQ(valueFiles().size(), 4) << "the replaced file is gone";
    }
    {
        UserDefaults reloaded(path());
        EXPECT_FALSE(reloaded.loadProblem());
        EXPECT_TRUE(reloaded.removedLeftovers().isEmpty());
        EXPECT_EQ(reloaded.object(QStringLiteral("pinnedItems")), QVariant(library + "more"));
        EXPECT_EQ(reloaded.object(QStringLiteral("excluded")), QVariant(manyWords));
        EXPECT_EQ(reloaded.object(QStringLiteral("text")), QVariant(longText));
        EXPECT_EQ(reloaded.object(QStringLiteral("list")), QVariant(longList));
        EXPECT_EQ(reloaded.integerValue(QStringLiteral("small")), 2);

        // Short again, or gone: back in settings.json, and the files go.
        reloaded.set(QStringLiteral("pinnedItems"), QByteArrayLiteral("[]"));
        reloaded.remove(QStringLiteral("excluded"));
        reloaded.remove(QStringLiteral("text"));
        reloaded.remove(QStringLiteral("list"));
        reloaded.flush();
        EXPECT_TRUE(valueFiles().isEmpty()) << valueFiles().join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(UserDefaults(path()).dataValue(QStringLiteral("pinnedItems")), QByteArrayLiteral("[]"));
}

// A long data value in a file of its own is read only when it is wanted,
// on the thread that wants it: a start with megabytes of snippets reads
// none of them on the GUI thread. A small change writes it not again.
TEST_F(UserDefaultsTest, ALongDataValueIsReadWhereAndWhenItIsWanted)
{
    const QByteArray library = longBytes(2 * 1024 * 1024, 's');
    {
        UserDefaults d(path());
        d.set(QStringLiteral("pinnedItems"), library);
        d.flush();
    }
    UserDefaults d(path());
    WorkLog work(d);
    EXPECT_TRUE(d.contains(QStringLiteral("pinnedItems")));
    const auto read = d.dataReader(QStringLiteral("pinnedItems"));
    EXPECT_TRUE(work.entries().isEmpty()) << "read before it was wanted";
    std::optional<QByteArray> elsewhere;
    QThread* reader = QThread::create([&] { elsewhere = read(); });
    reader->start();
    ASSERT_TRUE(reader->wait(test::patienceMs));
    delete reader;
    EXPECT_EQ(elsewhere, library);
    ASSERT_EQ(work.entries().size(), 1);
    EXPECT_EQ(work.entries().first().work, SettingsWork::valueMade);
    EXPECT_FALSE(work.entries().first().onCallersThread);
    // Read once: asked again here, it is not read again.
    EXPECT_EQ(d.dataValue(QStringLiteral("pinnedItems")), library);
    EXPECT_EQ(work.entries().size(), 1);

    work.clear();
    d.set(QStringLiteral("small"), 1);
    d.flush();
    EXPECT_EQ(work.filesWritten(), QStringList{QStringLiteral("settings.json")});
    EXPECT_EQ(UserDefaults(path()).dataValue(QStringLiteral("pinnedItems")), library);
}

// A settings file of one document, as earlier versions wrote it, reads as
// it is; its long values move to files of their own with the next write.
TEST_F(UserDefaultsTest, AFileOfOneDocumentIsReadAndItsLongValuesMoveOutAtTheNextWrite)
{
    const QByteArray library = longBytes(200000, 'y');
    writeRaw(QJsonDocument(QJsonObject{
                               {QStringLiteral("version"), 1},
                               {QStringLiteral("values"),
                                QJsonObject{{QStringLiteral("pinnedItems"),
                                             QJsonObject{{QStringLiteral("data"), QString::fromLatin1(library.toBase64())}}},
                                            {QStringLiteral("maxRemember"), QJsonObject{{QStringLiteral("int"), 80}}}}}})
                 .toJson());
    UserDefaults d(path());
    EXPECT_FALSE(d.loadProblem());
    EXPECT_EQ(d.dataValue(QStringLiteral("pinnedItems")), library);
    EXPECT_EQ(d.integerValue(QStringLiteral("maxRemember")), 80);
    d.set(QStringLiteral("maxRemember"), 90);
    d.flush();
    EXPECT_EQ(valueFiles().size(), 1);
    EXPECT_LT(QFileInfo(path()).size(), 4096);
    const UserDefaults reloaded(path());
    EXPECT_EQ(reloaded.dataValue(QStringLiteral("pinnedItems")), library);
    EXPECT_EQ(reloaded.integerValue(QStringLiteral("maxRemember")), 90);
}

// What a write killed before its end leaves (a value file settings.json
// does not name yet, a temporary twin) is removed at the next start, which
// reads what the last whole write stored. A value file that is missing or
// damaged costs its own value only, and a damaged one is kept for the user.
TEST_F(UserDefaultsTest, ALoadRemovesWhatAKilledWriteLeftAndAValueFileLostCostsItsValueOnly)
{
    {
        UserDefaults d(path());
        d.set(QStringLiteral("pinnedItems"), longBytes(100000, 'a'));
        d.set(QStringLiteral("quickPins"), longBytes(100000, 'b'));
        d.set(QStringLiteral("excluded"), QStringList(5000, QStringLiteral("org.example.tool")));
        d.set(QStringLiteral("small"), true);
        d.flush();
    }
    ASSERT_EQ(valueFiles().size(), 3);
    const QStringList named = valueFiles();
    QStringList leftovers{QStringLiteral("pinnedItems.7.data"), QStringLiteral(".pinnedItems.7.data.quorvane-save-Ab12Cd")};
    for (const QString& name : leftovers) {
        QFile f(valuesDir() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("newer, never named");
    }
    {
        UserDefaults d(path());
        leftovers.sort();
        QStringList removed = d.removedLeftovers();
        removed.sort();
        EXPECT_EQ(removed, leftovers);
        EXPECT_EQ(valueFiles(), named);
        EXPECT_EQ(d.dataValue(QStringLiteral("pinnedItems")), longBytes(100000, 'a'));
    }

    const auto fileOf = [&](const char* key) {
        for (const QString& name : named)
            if (name.startsWith(QLatin1String(key)))
                return valuesDir() + QLatin1Char('/') + name;
        return QString();
    };
    ASSERT_TRUE(QFile::remove(fileOf("quickPins")));
    {
        QFile damaged(fileOf("excluded"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("{\"strings\": [");
    }
    UserDefaults d(path());
    EXPECT_FALSE(d.loadProblem());
    EXPECT_FALSE(d.contains(QStringLiteral("quickPins")));
    EXPECT_FALSE(d.contains(QStringLiteral("excluded")));
    EXPECT_EQ(d.dataValue(QStringLiteral("pinnedItems")), longBytes(100000, 'a'));
    EXPECT_EQ(d.boolValue(QStringLiteral("small")), true);
    const QStringList aside = valueFiles().filter(QStringLiteral(".unreadable-"));
    ASSERT_EQ(aside.size(), 1) << valueFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(aside.first().startsWith(QStringLiteral("excluded."))) << aside.first().toStdString();
    d.set(QStringLiteral("small"), false);
    d.flush();
    EXPECT_EQ(valueFiles().filter(QStringLiteral(".unreadable-")), aside) << "what was kept aside stays";
}

// A settings file that cannot be read goes aside with the value files it
// names, so that the copy kept for the user is whole.
TEST_F(UserDefaultsTest, AnUnreadableFileGoesAsideWithItsValueFiles)
{
    {
        UserDefaults d(path());
        d.set(QStringLiteral("pinnedItems"), longBytes(100000, 'a'));
        d.flush();
    }
    const QStringList named = valueFiles();
    ASSERT_EQ(named.size(), 1);
    QFile::resize(path(), 10);
    UserDefaults d(path());
    ASSERT_TRUE(d.loadProblem());
    EXPECT_FALSE(QFileInfo::exists(valuesDir()));
    const QString asideValues = valuesDir() + d.loadProblem()->mid(path().size());
    EXPECT_EQ(QDir(asideValues).entryList(QDir::Files), named);
}

// A write that fails is told on the thread that made the settings, in its
// own time; the values stay in memory and the next change writes them.
TEST_F(UserDefaultsTest, AFailedWriteIsToldOnTheSettingsThreadWithoutAFlush)
{
    UserDefaults d(path());
    d.set(QStringLiteral("a"), 1);
    d.flush();
    QList<bool> toldOnThisThread;
    d.setWriteFailureHandler([&](const QString&) { toldOnThisThread << (QThread::currentThread() == qApp->thread()); });
    {
        test::FileSizeLimit limit(64);
        d.set(QStringLiteral("b"), QString(200, QLatin1Char('b')));
        ASSERT_TRUE(test::waitUntil([&] { return !toldOnThisThread.isEmpty(); }));
    }
    EXPECT_EQ(toldOnThisThread, QList<bool>{true});
    EXPECT_TRUE(d.lastWriteError());
    d.set(QStringLiteral("c"), 3);
    ASSERT_TRUE(test::waitUntil([&] { return !d.lastWriteError(); }));
    const UserDefaults reloaded(path());
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("b")), QString(200, QLatin1Char('b')));
    EXPECT_EQ(reloaded.integerValue(QStringLiteral("c")), 3);
}

// Killed at any moment, the program leaves settings that read, holding at
// least every change flushed before the kill: each round, a child writes
// a counter and a long value that carries it, flushing after each, and is
// killed at a different moment.
TEST(UserDefaultsChild, WritesUntilKilled)
{
    const QString file = qEnvironmentVariable("QUORVANE_SETTINGS_CHILD");
    if (file.isEmpty())
        GTEST_SKIP() << "run by FlushedChangesSurviveAKill";
    UserDefaults d(file);
    for (qint64 n = d.integerValue(QStringLiteral("n")).value_or(0) + 1;; ++n) {
        d.setData(QStringLiteral("pinnedItems"), [n] { return QByteArray::number(n) + QByteArray(300000, 'x'); });
        d.set(QStringLiteral("n"), n);
        d.flush();
        std::printf("flushed %lld\n", qlonglong(n));
        std::fflush(stdout);
    }
}

TEST_F(UserDefaultsTest, FlushedChangesSurviveAKill)
{
    qint64 flushed = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        test::endWithTheTest(child);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVANE_SETTINGS_CHILD"), path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--test-file=UserDefaults_test"), QStringLiteral("--gtest_filter=UserDefaultsChild.*")});
        ASSERT_TRUE(child.waitForStarted());
        // Killed after a few more writes each round: early in one, late in another.
        QByteArray output;
        const qint64 goal = flushed + 1 + round;
        ASSERT_TRUE(test::waitUntil([&] {
            output += child.readAllStandardOutput();
            return output.contains(QByteArray("flushed ") + QByteArray::number(goal) + '\n');
        }));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(test::patienceMs));
        output += child.readAllStandardOutput();
        const QList<QByteArray> lines = output.trimmed().split('\n');
        flushed = lines.last().mid(8).toLongLong();

        UserDefaults after(path());
        ASSERT_FALSE(after.loadProblem());
        const qint64 n = after.integerValue(QStringLiteral("n")).value_or(0);
        EXPECT_GE(n, flushed);
        EXPECT_LE(n, flushed + 1);
        // The long value whole, as one of the writes left it.
        const QByteArray data = after.dataValue(QStringLiteral("pinnedItems")).value_or(QByteArray());
        const qint64 carried = data.left(data.size() - 300000).toLongLong();
        EXPECT_EQ(data, QByteArray::number(carried) + QByteArray(300000, 'x'));
        EXPECT_GE(carried, flushed);
        EXPECT_LE(carried, n + 1);
        flushed = n;
    }
}

#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"
#include "FullDisk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

private:
    QTemporaryDir m_dir;
};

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

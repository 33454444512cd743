/*
 * Checks how the settings are read from and written to the key-value store: the built-in defaults,
 * which stored values are accepted, and what a save leaves in the file. The tests share one
 * pattern: they fill a UserDefaults, load from it and compare the whole result with a
 * StoreSettings that starts from the defaults and has just the expected fields changed. A stored
 * value that leaks into another field therefore fails too. The Booleans are driven by one table of
 * keys and member pointers, used both for reading each key and for giving every flag a value other
 * than its default before a save.
 */
#include "store/StoreSettings.h"

#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace quorvane;

namespace {

// Ties a stored key to the field it belongs to. The member pointer lets a loop read or set that
// field on any StoreSettings object.
struct BoolSetting {
    const char* key;
    bool StoreSettings::*member;
};

// Every Boolean setting with its stored key.
const std::vector<BoolSetting>& boolSettings()
{
    // Built once and returned by reference. A new Boolean setting has to be added here, or the
    // loops below pass without ever touching it.
    static const std::vector<BoolSetting> all = {
        {"removeDuplicates", &StoreSettings::removeDuplicates},
        {"sortSnippetsByUsage", &StoreSettings::sortSnippetsByUsage},
        {"suggestSnippets", &StoreSettings::suggestSnippets},
        {"respectPrivacyMarkers", &StoreSettings::respectPrivacyMarkers},
        {"excludePasswordManagers", &StoreSettings::excludePasswordManagers},
        {"clearOnScreenLock", &StoreSettings::clearOnScreenLock},
        {"saveHistoryToDisk", &StoreSettings::saveHistoryToDisk},
        {"quickWipeShortcutEnabled", &StoreSettings::quickWipeShortcutEnabled},
        {"autoCategorizeEnabled", &StoreSettings::autoCategorizeEnabled},
        {"aiFeaturesEnabled", &StoreSettings::aiFeaturesEnabled},
        {"translateEnabled", &StoreSettings::translateEnabled},
        {"transformEnabled", &StoreSettings::transformEnabled},
        {"captureWindowTitle", &StoreSettings::captureWindowTitle},
        {"captureSurroundingContext", &StoreSettings::captureSurroundingContext},
    };
    return all;
}

QString key(const char* k) { return QString::fromLatin1(k); }

} // namespace

TEST(StoreSettingsTest, EmptyFileGivesTheBuiltInDefaults)
{
    // A UserDefaults made without a path and never filled holds no keys, so every field falls
    // back.
    const StoreSettings s = StoreSettings::load(UserDefaults());
    EXPECT_EQ(s.sessionDuration, 0.0);
    EXPECT_EQ(s.maxRemember, 50);
    EXPECT_TRUE(s.removeDuplicates);
    EXPECT_FALSE(s.sortSnippetsByUsage);
    EXPECT_TRUE(s.suggestSnippets);
    EXPECT_EQ(s.appearanceMode, AppearanceMode::system);
    EXPECT_TRUE(s.respectPrivacyMarkers);
    EXPECT_TRUE(s.excludePasswordManagers);
    EXPECT_TRUE(s.customExcludedBundleIDs.isEmpty());
    EXPECT_FALSE(s.clearOnScreenLock);
    EXPECT_EQ(s.retentionPeriod, RetentionPeriod::never);
    EXPECT_TRUE(s.saveHistoryToDisk);
    EXPECT_FALSE(s.quickWipeShortcutEnabled);
    EXPECT_FALSE(s.autoCategorizeEnabled);
    EXPECT_FALSE(s.aiFeaturesEnabled);
    EXPECT_FALSE(s.translateEnabled);
    EXPECT_FALSE(s.transformEnabled);
    EXPECT_TRUE(s.translateFavoriteLanguages.isEmpty());
    EXPECT_TRUE(s.captureWindowTitle);
    EXPECT_FALSE(s.captureSurroundingContext);
    // Covers every field the equality compares, while the lines above pin the actual values: this
    // comparison alone would still pass if a default were changed.
    EXPECT_EQ(s, StoreSettings());
}

TEST(StoreSettingsTest, StoredValuesAreTakenOnlyWhenAcceptable)
{
    struct Case {
        const char* name;
        QVariantMap stored;
        // Applied to a default-constructed object, so a case names only the fields its stored
        // values should alter.
        std::function<void(StoreSettings&)> expect; // changes from the defaults
    };
    const QString de = QStringLiteral("de");
    // For cases where the result equals the defaults, either because the value is refused or
    // because it matches the default anyway, such as a duration of 0.
    const auto none = [](StoreSettings&) {};
    // The limits come from both sides. A duration counts from 300 seconds up, so 299.999 is
    // refused. At the top its milliseconds must fit in 64 bits, about 9.22e18: 9e15 seconds make
    // 9e18 and pass, 9.3e15 make 9.3e18 and do not. maxRemember behaves differently: 2^40 is cut
    // to the largest int instead of being refused. For the languages the legacy key counts only
    // when the newer one holds no usable list, and an empty list is usable.
    const std::vector<Case> cases = {
        {"maxRemember 0 keeps 50", {{key("maxRemember"), 0}}, none},
        {"maxRemember negative keeps 50", {{key("maxRemember"), -3}}, none},
        {"maxRemember 1 is taken", {{key("maxRemember"), 1}}, [](auto& s) { s.maxRemember = 1; }},
        {"maxRemember 500 has no upper bound", {{key("maxRemember"), 500}},
         [](auto& s) { s.maxRemember = 500; }},
        {"maxRemember beyond int is clamped", {{key("maxRemember"), QVariant(qint64(1) << 40)}},
         [](auto& s) { s.maxRemember = std::numeric_limits<int>::max(); }},
        {"maxRemember as text is ignored", {{key("maxRemember"), QStringLiteral("30")}}, none},
        {"sessionDuration 0 keeps the timer off", {{key("sessionDuration"), 0.0}}, none},
        {"sessionDuration negative is ignored", {{key("sessionDuration"), -60.0}}, none},
        {"sessionDuration positive is taken", {{key("sessionDuration"), 3600.0}},
         [](auto& s) { s.sessionDuration = 3600.0; }},
        {"sessionDuration stored as an integer", {{key("sessionDuration"), 600}},
         [](auto& s) { s.sessionDuration = 600.0; }},
        {"sessionDuration of the shortest length offered", {{key("sessionDuration"), 300.0}},
         [](auto& s) { s.sessionDuration = 300.0; }},
        // Shorter than any length offered: the history went with every
        // copy, and the disk was written as often.
        {"sessionDuration just under five minutes", {{key("sessionDuration"), 299.999}}, none},
        {"sessionDuration of one second", {{key("sessionDuration"), 1.0}}, none},
        {"sessionDuration of a millisecond", {{key("sessionDuration"), 0.001}}, none},
        {"sessionDuration infinite is ignored",
         {{key("sessionDuration"), std::numeric_limits<double>::infinity()}}, none},
        // Lengths no timer counts in whole milliseconds: wrapped round, they
        // wiped the history at every turn.
        {"sessionDuration of 2^62 seconds stored as an integer",
         {{key("sessionDuration"), QVariant(qint64(4611686018427387904LL))}}, none},
        {"sessionDuration of the largest integer",
         {{key("sessionDuration"), QVariant(std::numeric_limits<qint64>::max())}}, none},
        {"sessionDuration of 1e300", {{key("sessionDuration"), 1e300}}, none},
        {"sessionDuration of the largest double",
         {{key("sessionDuration"), std::numeric_limits<double>::max()}}, none},
        {"sessionDuration just beyond 64 bits of milliseconds", {{key("sessionDuration"), 9.3e15}}, none},
        {"sessionDuration under a millisecond", {{key("sessionDuration"), 1e-300}}, none},
        {"sessionDuration of 9e15 seconds still counts", {{key("sessionDuration"), 9e15}},
         [](auto& s) { s.sessionDuration = 9e15; }},
        {"appearance in another case keeps system", {{key("appearanceMode"), QStringLiteral("Dark")}},
         none},
        {"appearance dark", {{key("appearanceMode"), QStringLiteral("dark")}},
         [](auto& s) { s.appearanceMode = AppearanceMode::dark; }},
        {"appearance not a string", {{key("appearanceMode"), 2}}, none},
        {"retention in another case keeps never", {{key("retentionPeriod"), QStringLiteral("1W")}},
         none},
        {"retention 1mo", {{key("retentionPeriod"), QStringLiteral("1mo")}},
         [](auto& s) { s.retentionPeriod = RetentionPeriod::oneMonth; }},
        {"bool stored as an integer is ignored", {{key("removeDuplicates"), 0}}, none},
        {"bool stored as text is ignored", {{key("captureWindowTitle"), QStringLiteral("false")}},
         none},
        {"exclusions as strings", {{key("customExcludedBundleIDs"), QStringList{QStringLiteral("gimp")}}},
         [](auto& s) { s.customExcludedBundleIDs = {QStringLiteral("gimp")}; }},
        {"exclusions as a general list of strings",
         {{key("customExcludedBundleIDs"), QVariantList{QStringLiteral("gimp")}}},
         [](auto& s) { s.customExcludedBundleIDs = {QStringLiteral("gimp")}; }},
        {"exclusions with a number are ignored",
         {{key("customExcludedBundleIDs"), QVariantList{QStringLiteral("gimp"), 3}}}, none},
        {"exclusions as one string are ignored",
         {{key("customExcludedBundleIDs"), QStringLiteral("gimp")}}, none},
        {"legacy target language becomes the favourite", {{key("translateTargetLanguage"), de}},
         [de](auto& s) { s.translateFavoriteLanguages = {de}; }},
        {"favourites that are not strings fall back to the legacy key",
         {{key("translateFavoriteLanguages"), QStringLiteral("fr")}, {key("translateTargetLanguage"), de}},
         [de](auto& s) { s.translateFavoriteLanguages = {de}; }},
        {"empty favourites beat the legacy key",
         {{key("translateFavoriteLanguages"), QStringList()}, {key("translateTargetLanguage"), de}},
         none},
        {"favourites are taken over the legacy key",
         {{key("translateFavoriteLanguages"), QStringList{QStringLiteral("fr"), QStringLiteral("ja")}},
          {key("translateTargetLanguage"), de}},
         [](auto& s) {
             // Both languages in their stored order; the legacy "de" is not added to them.
             s.translateFavoriteLanguages = {QStringLiteral("fr"), QStringLiteral("ja")};
         }},
        {"empty legacy string leaves the list empty", {{key("translateTargetLanguage"), QString("")}},
         none},
        {"legacy key that is not a string", {{key("translateTargetLanguage"), 7}}, none},
    };

    for (const Case& c : cases) {
        // New for each case, so no key is left over from the one before.
        UserDefaults defaults;
        // The values go in as typed variants, which is what lets the cases tell 0 from false and
        // 30 from "30".
        defaults.setValues(c.stored);
        StoreSettings expected;
        c.expect(expected);
        // Not fatal, so one wrong case does not hide the rest; the name tells which one failed.
        EXPECT_EQ(StoreSettings::load(defaults), expected) << c.name;
    }
}

TEST(StoreSettingsTest, EveryBoolIsReadFromItsOwnKey)
{
    for (const BoolSetting& b : boolSettings()) {
        // The opposite of the default is stored, because a key that was never read would otherwise
        // pass unnoticed.
        const bool builtIn = StoreSettings().*(b.member);
        UserDefaults defaults;
        defaults.set(key(b.key), !builtIn);
        StoreSettings expected;
        // Only this one flag may differ. A key read into the wrong field would leave this flag at
        // its default and flip another, and the comparison would fail.
        expected.*(b.member) = !builtIn;
        EXPECT_EQ(StoreSettings::load(defaults), expected) << b.key;
    }
}

TEST(StoreSettingsTest, SaveWritesEighteenKeysWithTheirTypes)
{
    StoreSettings s;
    // The same as the default, and still expected in the file: a save does not skip values for
    // being unchanged.
    s.sessionDuration = 0.0;
    s.maxRemember = 120;
    s.appearanceMode = AppearanceMode::light;
    s.retentionPeriod = RetentionPeriod::oneWeek;
    s.customExcludedBundleIDs = {QStringLiteral("keepassxc")};
    s.translateFavoriteLanguages = {QStringLiteral("de")};
    s.sortSnippetsByUsage = true;
    s.suggestSnippets = false;
    // Gives every flag in the table the opposite of its default, including the two set just above,
    // which end up with the same values again.
    for (const BoolSetting& b : boolSettings())
        s.*(b.member) = !(StoreSettings().*(b.member));

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/settings.json");
    {
        // The inner scope ends this object before the file is opened again, so the second one
        // reads what reached the disk and not shared memory.
        UserDefaults defaults(path);
        // Stored before the save, to show that saving neither drops nor overwrites a key it does
        // not own.
        defaults.set(QStringLiteral("translateTargetLanguage"), QStringLiteral("fr"));
        s.save(defaults);
    }
    UserDefaults reloaded(path);

    const QStringList written = {
        QStringLiteral("sessionDuration"),         QStringLiteral("maxRemember"),
        QStringLiteral("removeDuplicates"),        QStringLiteral("appearanceMode"),
        QStringLiteral("respectPrivacyMarkers"),   QStringLiteral("excludePasswordManagers"),
        QStringLiteral("customExcludedBundleIDs"), QStringLiteral("clearOnScreenLock"),
        QStringLiteral("retentionPeriod"),         QStringLiteral("saveHistoryToDisk"),
        QStringLiteral("quickWipeShortcutEnabled"), QStringLiteral("autoCategorizeEnabled"),
        QStringLiteral("aiFeaturesEnabled"),       QStringLiteral("translateEnabled"),
        QStringLiteral("transformEnabled"),        QStringLiteral("translateFavoriteLanguages"),
        QStringLiteral("captureWindowTitle"),      QStringLiteral("captureSurroundingContext"),
    };
    // Twelve of the fourteen Booleans and six other settings. The two left out are checked for
    // absence below.
    ASSERT_EQ(written.size(), 18);
    for (const QString& k : written)
        EXPECT_TRUE(reloaded.contains(k)) << k.toStdString();
    // The store writes these two itself when they change.
    EXPECT_FALSE(reloaded.contains(QStringLiteral("sortSnippetsByUsage")));
    // Its value differed from the default when the settings were saved, so its absence is not a
    // matter of skipping defaults.
    EXPECT_FALSE(reloaded.contains(QStringLiteral("suggestSnippets")));
    // The legacy key is neither written nor removed.
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("translateTargetLanguage")), QStringLiteral("fr"));

    // 0.0 must come back as a double. A whole number is easily turned into an integer on its way
    // through a text file, and the type would then depend on the value.
    EXPECT_EQ(reloaded.object(QStringLiteral("sessionDuration"))->typeId(), QMetaType::Double);
    // maxRemember is an int in the settings but comes back as a 64-bit integer, so a reader of
    // this key must accept that type.
    EXPECT_EQ(reloaded.object(QStringLiteral("maxRemember"))->typeId(), QMetaType::LongLong);
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("appearanceMode")), QStringLiteral("light"));
    // The enumerations are stored as short texts, the same spellings the load accepts: "1w" for a
    // week, where "1W" would be ignored.
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("retentionPeriod")), QStringLiteral("1w"));
    EXPECT_EQ(reloaded.object(QStringLiteral("customExcludedBundleIDs"))->typeId(),
              QMetaType::QStringList);

    // The two flags that were not saved return to their defaults, false for sorting by usage and
    // true for suggesting; every other field must survive the round trip.
    StoreSettings expected = s;
    expected.sortSnippetsByUsage = StoreSettings().sortSnippetsByUsage;
    expected.suggestSnippets = StoreSettings().suggestSnippets;
    // The file also holds the legacy "fr", but the saved favourites take precedence, so the list
    // is still just "de".
    EXPECT_EQ(StoreSettings::load(reloaded), expected);
}

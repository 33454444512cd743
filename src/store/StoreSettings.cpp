#include "store/StoreSettings.h"

#include "platform/UserDefaults.h"

#include <cmath>
#include <limits>

namespace quorvane {

namespace {

void readBool(const UserDefaults& defaults, const QString& key, bool& target)
{
    if (const auto v = defaults.boolValue(key))
        target = *v;
}

void readStringList(const UserDefaults& defaults, const QString& key, QStringList& target)
{
    if (const auto v = defaults.stringListValue(key))
        target = *v;
}

// A session length in seconds as whole milliseconds; none when it is
// shorter than the shortest session offered or lies beyond 64 bits of
// milliseconds.
std::optional<qint64> sessionMilliseconds(double seconds)
{
    if (!(seconds >= StoreSettings::minimumSessionSeconds))
        return std::nullopt;
    const double ms = std::round(seconds * 1000.0);
    // 2^63 itself is out of range, hence the strict upper bound.
    if (!std::isfinite(ms) || ms >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(ms);
}

} // namespace

std::optional<qint64> StoreSettings::sessionDurationMs() const { return sessionMilliseconds(sessionDuration); }

StoreSettings StoreSettings::load(const UserDefaults& d)
{
    StoreSettings s;

    // A length shorter than any offered, or one the session timer cannot
    // count, is ignored: it would wipe the history at once, and then again
    // at every turn.
    if (const auto v = d.doubleValue(QStringLiteral("sessionDuration"));
        v && sessionMilliseconds(*v))
        s.sessionDuration = *v;
    // No upper bound here; values beyond int are clamped rather than wrapped.
    if (const auto v = d.integerValue(QStringLiteral("maxRemember")); v && *v >= 1)
        s.maxRemember = int(qMin<qint64>(*v, std::numeric_limits<int>::max()));
    readBool(d, QStringLiteral("removeDuplicates"), s.removeDuplicates);
    readBool(d, QStringLiteral("sortSnippetsByUsage"), s.sortSnippetsByUsage);
    readBool(d, QStringLiteral("suggestSnippets"), s.suggestSnippets);
    if (const auto v = d.stringValue(QStringLiteral("appearanceMode")))
        s.appearanceMode = appearanceModeFromRaw(*v).value_or(s.appearanceMode);
    readBool(d, QStringLiteral("respectPrivacyMarkers"), s.respectPrivacyMarkers);
    readBool(d, QStringLiteral("excludePasswordManagers"), s.excludePasswordManagers);
    readStringList(d, QStringLiteral("customExcludedBundleIDs"), s.customExcludedBundleIDs);
    readBool(d, QStringLiteral("clearOnScreenLock"), s.clearOnScreenLock);
    if (const auto v = d.stringValue(QStringLiteral("retentionPeriod")))
        s.retentionPeriod = retentionPeriodFromRaw(*v).value_or(s.retentionPeriod);
    readBool(d, QStringLiteral("saveHistoryToDisk"), s.saveHistoryToDisk);
    readBool(d, QStringLiteral("quickWipeShortcutEnabled"), s.quickWipeShortcutEnabled);
    readBool(d, QStringLiteral("autoCategorizeEnabled"), s.autoCategorizeEnabled);
    readBool(d, QStringLiteral("aiFeaturesEnabled"), s.aiFeaturesEnabled);
    readBool(d, QStringLiteral("translateEnabled"), s.translateEnabled);
    readBool(d, QStringLiteral("transformEnabled"), s.transformEnabled);
    if (const auto v = d.stringListValue(QStringLiteral("translateFavoriteLanguages"))) {
        s.translateFavoriteLanguages = *v;
    } else if (const auto legacy = d.stringValue(QStringLiteral("translateTargetLanguage"));
               legacy && !legacy->isEmpty()) {
        // Older versions kept a single target language; it becomes the
        // first favourite. The old key is left alone.
        s.translateFavoriteLanguages = {*legacy};
    }
    if (const auto v = d.stringValue(QStringLiteral("aiModelBaseUrl")))
        s.aiModelBaseUrl = *v;
    if (const auto v = d.stringValue(QStringLiteral("aiModelName")))
        s.aiModelName = *v;
    if (const auto v = d.stringValue(QStringLiteral("apertiumProgram")))
        s.apertiumProgram = *v;
    readBool(d, QStringLiteral("captureWindowTitle"), s.captureWindowTitle);
    readBool(d, QStringLiteral("captureSurroundingContext"), s.captureSurroundingContext);
    return s;
}

void StoreSettings::save(UserDefaults& d) const
{
    // One write of the file for all of them.
    d.setValues({
        {QStringLiteral("sessionDuration"), QVariant(sessionDuration)},
        {QStringLiteral("maxRemember"), qint64(maxRemember)},
        {QStringLiteral("removeDuplicates"), QVariant(removeDuplicates)},
        {QStringLiteral("appearanceMode"), rawValue(appearanceMode)},
        {QStringLiteral("respectPrivacyMarkers"), QVariant(respectPrivacyMarkers)},
        {QStringLiteral("excludePasswordManagers"), QVariant(excludePasswordManagers)},
        {QStringLiteral("customExcludedBundleIDs"), QVariant(customExcludedBundleIDs)},
        {QStringLiteral("clearOnScreenLock"), QVariant(clearOnScreenLock)},
        {QStringLiteral("retentionPeriod"), rawValue(retentionPeriod)},
        {QStringLiteral("saveHistoryToDisk"), QVariant(saveHistoryToDisk)},
        {QStringLiteral("quickWipeShortcutEnabled"), QVariant(quickWipeShortcutEnabled)},
        {QStringLiteral("autoCategorizeEnabled"), QVariant(autoCategorizeEnabled)},
        {QStringLiteral("aiFeaturesEnabled"), QVariant(aiFeaturesEnabled)},
        {QStringLiteral("translateEnabled"), QVariant(translateEnabled)},
        {QStringLiteral("transformEnabled"), QVariant(transformEnabled)},
        {QStringLiteral("translateFavoriteLanguages"), QVariant(translateFavoriteLanguages)},
        {QStringLiteral("aiModelBaseUrl"), aiModelBaseUrl},
        {QStringLiteral("aiModelName"), aiModelName},
        {QStringLiteral("apertiumProgram"), apertiumProgram},
        {QStringLiteral("captureWindowTitle"), QVariant(captureWindowTitle)},
        {QStringLiteral("captureSurroundingContext"), QVariant(captureSurroundingContext)},
    });
}

} // namespace quorvane

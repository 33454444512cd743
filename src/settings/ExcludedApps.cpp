/*
 * Decides what an excluded application is called and what happens when one is added to or taken
 * from the custom list. The functions hold no state: add and removed work on a copy and return it,
 * so the caller must store the result for it to count. Window classes are compared exactly,
 * capitals included.
 */
#include "settings/ExcludedApps.h"

#include "platform/DesktopEntryIndex.h"
#include "store/CaptureFilter.h"

#include <algorithm>

namespace quorvane {

QString ExcludedApps::displayName(const QString& windowClass, DesktopEntryIndex* applications)
{
    if (applications) {
        if (const std::optional<DesktopEntry> entry = applications->entryForWindowClass(windowClass))
            return entry->name.isEmpty() ? entry->id : entry->name;
    }
    // Empty pieces are dropped, so "tools.vault." gives "vault". A class that is empty or only
    // dots leaves no piece and comes back unchanged.
    const QStringList pieces = windowClass.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? windowClass : pieces.last();
}

QStringList ExcludedApps::sortedPresets()
{
    const QSet<QString>& presets = CaptureFilter::presetPasswordManagerBundleIDs();
    QStringList list(presets.cbegin(), presets.cend());
    // By code point, so capitals come before small letters.
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return list;
}

ExcludedApps::AddResult ExcludedApps::add(const QStringList& customList, const QString& windowClass, bool presetsOn,
                                          const QString& displayName)
{
    AddResult result;
    result.list = customList;
    // The kind is still invalid here, so an empty class returns the list unchanged and no message.
    if (windowClass.isEmpty())
        return result;
    // Checked before the presets, so a class on both lists is reported as being in the custom one.
    if (customList.contains(windowClass)) {
        result.kind = AddResult::Kind::alreadyInCustomList;
        result.message = displayName + QStringLiteral(" is already in your custom list");
        return result;
    }
    // With the presets switched off, a preset class passes this test and is appended like any
    // other.
    if (presetsOn && CaptureFilter::presetPasswordManagerBundleIDs().contains(windowClass)) {
        result.kind = AddResult::Kind::coveredByPreset;
        result.message = displayName + QStringLiteral(" is already covered by the preset list");
        return result;
    }
    result.kind = AddResult::Kind::added;
    result.list.append(windowClass);
    result.message = QStringLiteral("Added ") + displayName + QStringLiteral(" to excluded apps");
    return result;
}

QStringList ExcludedApps::removed(const QStringList& customList, const QString& windowClass)
{
    QStringList list = customList;
    list.removeAll(windowClass);
    return list;
}

} // namespace quorvane

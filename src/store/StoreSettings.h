#pragma once

#include "store/ItemCategory.h"

#include <QStringList>
#include <optional>

namespace quorvane {

class UserDefaults;

// The store's user settings with their built-in defaults, and the rules by
// which they are read from and written to the settings file. A stored value
// of the wrong kind or out of range is ignored and the default stays, so
// reading never fails.
struct StoreSettings {
    double sessionDuration = 0.0; // seconds; 0 = off
    int maxRemember = 50;
    bool removeDuplicates = true;
    bool sortSnippetsByUsage = false;
    bool suggestSnippets = true;
    AppearanceMode appearanceMode = AppearanceMode::system;
    bool respectPrivacyMarkers = true;
    bool excludePasswordManagers = true;
    QStringList customExcludedBundleIDs;
    bool clearOnScreenLock = false;
    RetentionPeriod retentionPeriod = RetentionPeriod::never;
    bool saveHistoryToDisk = true;
    bool quickWipeShortcutEnabled = false;
    bool autoCategorizeEnabled = false;
    bool aiFeaturesEnabled = false;
    bool translateEnabled = false;
    bool transformEnabled = false;
    QStringList translateFavoriteLanguages;
    // The local model server (loopback only) and the model it should use;
    // empty: no model is set up.
    QString aiModelBaseUrl;
    QString aiModelName;
    // The translation engine's program; empty: "apertium" on PATH.
    QString apertiumProgram;
    bool captureWindowTitle = true;
    bool captureSurroundingContext = false;

    // The shortest session the settings offer (5 minutes). A shorter one
    // would wipe every copy as it is made and rewrite the disk as often:
    // it counts as off.
    static constexpr double minimumSessionSeconds = 5 * 60;

    // The session length as a timer counts it: none while it is off, and
    // for a length under the shortest one offered or beyond 64 bits of
    // milliseconds, which counts as off too.
    std::optional<qint64> sessionDurationMs() const;

    static StoreSettings load(const UserDefaults& defaults);

    // Writes every setting except sortSnippetsByUsage and suggestSnippets,
    // which the store writes itself whenever they change.
    void save(UserDefaults& defaults) const;

    bool operator==(const StoreSettings&) const = default;
};

} // namespace quorvane

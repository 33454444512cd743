#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

struct PasteboardContents;

// Which copies must not be recorded: those that carry a privacy marker, and
// those made in a password manager or an application the user excluded.
class CaptureFilter {
public:
    // The marker types by which password managers and similar tools ask
    // clipboard histories not to record a copy. The last one counts only
    // with the value "secret"; the clipboard backend lists it only then.
    static const QStringList& privacyMarkerTypes();

    // Window classes of known password managers.
    static const QSet<QString>& presetPasswordManagerBundleIDs();

    static bool hasPrivacyMarker(const PasteboardContents& contents);

    // "preset_password_manager", "custom_excluded", or none, for an
    // application that goes by any of `names` (its window class, its
    // desktop file's, its program's: FrontApp::names). A user's choice is
    // stored as one desktop file names it, which the application's windows
    // may spell in another case or not use at all. Presets compare exactly;
    // custom entries without regard to case.
    static std::optional<QString> excludedAppReason(const QStringList& names, bool excludePasswordManagers,
                                                    const QStringList& customExcluded);
};

} // namespace quorvane

#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

class DesktopEntryIndex;

// The rules of the excluded-applications lists. Applications are named by
// the window class that capture compares (see CaptureFilter).
class ExcludedApps {
public:
    // The name shown for a window class: its application's name from the
    // installed desktop entries, else the last dotted piece of the class
    // ("org.gnome.World.Secrets" shows "Secrets"), else the class itself.
    static QString displayName(const QString& windowClass, DesktopEntryIndex* applications);

    // The password managers capture skips, ordered by code point as shown.
    static QStringList sortedPresets();

    struct AddResult {
        enum class Kind { added, alreadyInCustomList, coveredByPreset, invalid };
        Kind kind = Kind::invalid;
        QStringList list;  // the custom list after the attempt
        QString message;   // what the user is told; empty for invalid
    };
    // Appends `windowClass` to the custom list unless it is there already
    // (exact comparison) or the preset list covers it while that list is on.
    static AddResult add(const QStringList& customList, const QString& windowClass, bool presetsOn,
                         const QString& displayName);
    // Every entry equal to `windowClass` goes; the others keep their order.
    static QStringList removed(const QStringList& customList, const QString& windowClass);
};

} // namespace quorvane

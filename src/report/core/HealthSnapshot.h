#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvane {

// The plain-text health snapshot a bug report carries: where the program
// runs from, whether the keyboard gesture can work, how much is stored,
// the privacy settings and a few facts about the machine. Never clipboard
// content. The application gathers the facts; this only words them.
class HealthSnapshot {
public:
    // Our Ctrl+V grab, as far as the program knows it.
    enum class GrabState {
        active,               // the keyboard monitor runs and holds the grab
        inactive,             // the monitor exists without its grab
        monitorMissing,       // no keyboard monitor (yet)
        applicationMissing,   // asked outside a running application
    };

    struct Facts {
        QString programPath;
        QString homePath;                        // replaced by "~" in the path
        bool inputControlGranted = false;        // the session allows the gesture
        GrabState grab = GrabState::applicationMissing;
        bool keyboardBlocked = false;            // another program holds the keyboard
        std::optional<QString> keyboardHolder;   // its name, when known
        qsizetype items = 0;
        qsizetype pins = 0;
        qsizetype snippets = 0;
        qsizetype boards = 0;
        std::optional<QDateTime> captureSnoozedUntil;
        QDateTime now;
        bool saveHistoryToDisk = true;
        QString retention;                       // the stored raw value
        bool respectPrivacyMarkers = true;
        bool excludePasswordManagers = true;
        bool clearOnScreenLock = false;
        bool quickWipe = false;
        bool ai = false;
        bool suggestions = true;
        bool autostart = false;
        std::optional<QString> keyboardLayout;   // absent when it cannot be read
        QString locale;
        std::optional<QDateTime> launchedAt;     // absent outside a running application
    };

    // One fact a line, joined by line feeds, no line feed at the end.
    static QString text(const Facts& facts);
};

} // namespace quorvane

#pragma once

#include "store/ClipboardItem.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvane {

// The status of a translation or a text transform of an item, as its row
// shows it under the preview: nothing, a spinner with a text and a clock
// while the operation waits or runs, or a red box with the error message.
struct StatusLine {
    enum class Kind { none, inFlight, error };

    Kind kind = Kind::none;
    QString text;                      // the label, or the error message
    bool offersTranslationSettings = false; // the error box's settings button

    bool operator==(const StatusLine&) const = default;

    // `show` is whether translation is switched on; `activeTranslation` the
    // item whose translation runs at the moment, if any.
    static StatusLine translation(const ClipboardItem& item, bool show,
                                  const std::optional<QUuid>& activeTranslation, const QDateTime& now);
    static StatusLine transform(const ClipboardItem& item, bool show, const QDateTime& now);

    // "0s" to "59s", then minutes and seconds, "1:00", "62:05".
    static QString clockText(qint64 elapsedSeconds);
    // Whole seconds from `start` to `now`; never negative, so a start time
    // from a clock that went back reads 0s rather than "-3s".
    static qint64 elapsedSeconds(const QDateTime& start, const QDateTime& now);

    static QString settingsButtonText() { return QStringLiteral("Open Translation Settings"); }
    static QString settingsButtonToolTip()
    {
        return QStringLiteral("Open Settings \u2192 AI \u2192 Translation to manage languages or check status.");
    }
};

} // namespace quorvane

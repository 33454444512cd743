#pragma once

#include "store/StoreSettings.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorvane {

// The session length after which the whole history is wiped: four presets,
// "Never", or a number of minutes of the user's own.
class SessionLength {
public:
    enum class Option { fifteenMinutes, thirtyMinutes, oneHour, twoHours, untilQuit, custom };

    static const QList<Option>& options();
    static QString label(Option option);
    // The preset's length in seconds (0 for "Never"); none for custom,
    // whose length is its minutes.
    static std::optional<int> seconds(Option option);

    // The choice that shows a stored length: the preset of exactly that
    // length, else custom with its whole minutes (not clamped: a stored
    // length may lie outside what the stepper offers). A length that counts
    // as off (shorter than the shortest offered, or more than a timer can
    // count) shows as "Never".
    struct Choice {
        Option option = Option::thirtyMinutes;
        std::optional<qint64> customMinutes; // set for custom only
    };
    static Choice fromStoredSeconds(double seconds);

    static constexpr int minimumMinutes = int(StoreSettings::minimumSessionSeconds / 60);
    static constexpr int maximumMinutes = 480;
    static constexpr int stepMinutes = 5;
    // One press of the custom stepper: 5 minutes up or down, the result
    // always within 5...480, also from a stored value outside that range.
    static int stepped(qint64 minutes, int direction);
};

} // namespace quorvane

/*
 * Translates between a stored session length in seconds, the choices offered for it and the
 * minutes of a custom length. A stored value is compared with the presets first, and what matches
 * none is either off or custom. Nothing here keeps state or saves a setting.
 */
#include "settings/SessionLength.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

const QList<SessionLength::Option>& SessionLength::options()
{
    static const QList<Option> all{Option::fifteenMinutes, Option::thirtyMinutes, Option::oneHour,
                                   Option::twoHours,       Option::untilQuit,     Option::custom};
    return all;
}

QString SessionLength::label(Option option)
{
    switch (option) {
    case Option::fifteenMinutes:
        return QStringLiteral("15 min");
    case Option::thirtyMinutes:
        return QStringLiteral("30 min");
    case Option::oneHour:
        return QStringLiteral("1 hour");
    case Option::twoHours:
        return QStringLiteral("2 hours");
    case Option::untilQuit:
        return QStringLiteral("Never");
    case Option::custom:
        break;
    }
    return QStringLiteral("Custom");
}

std::optional<int> SessionLength::seconds(Option option)
{
    switch (option) {
    case Option::fifteenMinutes:
        return 900;
    case Option::thirtyMinutes:
        return 1800;
    case Option::oneHour:
        return 3600;
    case Option::twoHours:
        return 7200;
    case Option::untilQuit:
        return 0;
    case Option::custom:
        break;
    }
    return std::nullopt;
}

SessionLength::Choice SessionLength::fromStoredSeconds(double stored)
{
    for (Option option : options()) {
        const std::optional<int> s = seconds(option);
        if (s && double(*s) == stored)
            return {option, std::nullopt};
    }
    // The store's own rule decides what counts as off, so "Never" shows whenever
    // sessionDurationMs() gives no length.
    StoreSettings counted;
    counted.sessionDuration = stored;
    if (!counted.sessionDurationMs())
        return {Option::untilQuit, std::nullopt};
    // Part minutes are dropped: 5430 seconds, or 90.5 minutes, shows as 90.
    return {Option::custom, qint64(std::trunc(stored / 60.0))};
}

int SessionLength::stepped(qint64 minutes, int direction)
{
    // Bounded first, so that no stored value can overflow the step.
    const qint64 base = std::clamp<qint64>(minutes, minimumMinutes - stepMinutes, maximumMinutes + stepMinutes);
    // A stored 1000 is bounded to 485 first, so one step down lands on 480. A direction of 0
    // counts as up.
    const qint64 target = direction < 0 ? base - stepMinutes : base + stepMinutes;
    return int(std::clamp<qint64>(target, minimumMinutes, maximumMinutes));
}

} // namespace quorvane

#include "picker/ClearRange.h"

namespace quorvane {

QList<ClearRange> allClearRanges()
{
    return {ClearRange::last15Minutes, ClearRange::lastHour, ClearRange::today};
}

QString clearRangeTitle(ClearRange range)
{
    switch (range) {
    case ClearRange::last15Minutes:
        return QStringLiteral("Clear Last 15 Minutes");
    case ClearRange::lastHour:
        return QStringLiteral("Clear Last Hour");
    case ClearRange::today:
        return QStringLiteral("Clear Today");
    }
    return {};
}

QDateTime clearRangeStart(ClearRange range, const QDateTime& now, const QTimeZone& zone)
{
    switch (range) {
    case ClearRange::last15Minutes:
        return now.addSecs(-15 * 60);
    case ClearRange::lastHour:
        return now.addSecs(-3600);
    case ClearRange::today: {
        const QDate day = now.toTimeZone(zone).date();
        // A day that starts in a clock change has no midnight; its first
        // moment is then a little later.
        return day.startOfDay(zone).toUTC();
    }
    }
    return now;
}

} // namespace quorvane

/*
 * Picks a short age label by testing the elapsed seconds against rising limits, so the first match
 * wins; the Clock overload only supplies the current time.
 */
#include "store/RelativeTime.h"

#include "platform/Clock.h"

namespace quorvane {

QString relativeTime(const QDateTime& from, const Clock& clock)
{
    return relativeTime(from, clock.now());
}

QString relativeTime(const QDateTime& from, const QDateTime& now, const QLocale& locale)
{
    // Whole seconds, cut toward zero: 4.9 s is still "Just now".
    const qint64 elapsed = from.msecsTo(now) / 1000;
    // msecsTo gives 0 when either time is invalid, so that case ends here too.
    if (elapsed < 5)
        return QStringLiteral("Just now");
    if (elapsed < 60)
        return QStringLiteral("%1s").arg(elapsed);
    // Division rounds down: 3599 s gives "59 min", 3600 s falls through to "1h".
    if (elapsed < 3600)
        return QStringLiteral("%1 min").arg(elapsed / 60);
    if (elapsed < 86400)
        return QStringLiteral("%1h").arg(elapsed / 3600);
    if (elapsed < 604800)
        return QStringLiteral("%1d").arg(elapsed / 86400);
    return locale.toString(from.toLocalTime(), QStringLiteral("MMM d"));
}

} // namespace quorvane

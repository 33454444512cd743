/*
 * Turns a pause's end and the current time into the menu's and the banner's text, both through
 * countdown(), which differs between them only in the wording for an endless pause.
 */
#include "picker/PauseCountdown.h"

#include "store/ClipboardManager.h"

namespace quorvane::PauseCountdown {

namespace {

// Whole seconds from now to the end, cut towards zero.
qint64 secondsLeft(const QDateTime& until, const QDateTime& now)
{
    return now.msecsTo(until) / 1000;
}

QString countdown(const std::optional<QDateTime>& until, const QDateTime& now, const QString& untilResumed)
{
    if (!until)
        return {};
    // Tested before any counting, since this date stands for no end at all.
    if (*until == ClipboardManager::distantFuture())
        return untilResumed;
    return QStringLiteral("Paused \u2014 ") + timeLeft(secondsLeft(*until, now));
}

} // namespace

QString timeLeft(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    // A negative count takes this branch too and prints the clamped 0; 60 is the first to read "1m
    // 0s left".
    if (seconds < 60)
        return QStringLiteral("%1s left").arg(s % 60);
    return QStringLiteral("%1m %2s left").arg(s / 60).arg(s % 60);
}

QString menuText(const std::optional<QDateTime>& until, const QDateTime& now)
{
    return countdown(until, now, QStringLiteral("Paused until you resume"));
}

QString bannerText(const std::optional<QDateTime>& until, const QDateTime& now)
{
    return countdown(until, now, QStringLiteral("Paused \u2014 until you resume"));
}

} // namespace quorvane::PauseCountdown

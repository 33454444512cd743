/*
 * Works out the status text of an item's translation or transform from the item's fields and a
 * given time. Both functions check in the same order: nothing if it is not to be shown, then an
 * error, then work in flight, so an error wins over a running operation. They read no clock
 * themselves: the seconds move because the caller passes a later `now`.
 */
#include "picker/rows/StatusLines.h"

#include <algorithm>

namespace quorvane {

namespace {

const QString ellipsis = QStringLiteral("\u2026");

} // namespace

qint64 StatusLine::elapsedSeconds(const QDateTime& start, const QDateTime& now)
{
    // Whole seconds, rounded down: 1999 ms gives 1. A start later than `now`, as after the system
    // clock was set back, gives 0.
    return std::max<qint64>(0, start.msecsTo(now) / 1000);
}

QString StatusLine::clockText(qint64 elapsedSeconds)
{
    if (elapsedSeconds < 60)
        return QStringLiteral("%1s").arg(elapsedSeconds);
    // 75 seconds read "1:15" and 3600 read "60:00", since there is no place for hours.
    return QStringLiteral("%1:%2").arg(elapsedSeconds / 60).arg(elapsedSeconds % 60, 2, 10, QLatin1Char('0'));
}

StatusLine StatusLine::translation(const ClipboardItem& item, bool show,
                                   const std::optional<QUuid>& activeTranslation, const QDateTime& now)
{
    if (!show)
        return {};
    if (item.translationError())
        return {Kind::error, *item.translationError(), true};
    if (item.translationTargetLanguage() != ClipboardItem::inFlightMarker())
        return {};

    // An item in flight that is not the active one is waiting.
    const bool active = activeTranslation && *activeTranslation == item.id;
    if (!item.translationStartedAt())
        return {Kind::inFlight, (active ? QStringLiteral("Translating") : QStringLiteral("Waiting")) + ellipsis, false};

    // The clock counts from the request, also while the item waited.
    const qint64 elapsed = elapsedSeconds(*item.translationStartedAt(), now);
    QString words;
    if (!active)
        words = QStringLiteral("Waiting in queue");
    else if (elapsed >= 10)
        words = QStringLiteral("Translating long text");
    else
        words = QStringLiteral("Translating");
    // An active item reads "Translating… 9s", then from 10 seconds on "Translating long text…
    // 10s".
    return {Kind::inFlight, words + ellipsis + QLatin1Char(' ') + clockText(elapsed), false};
}

StatusLine StatusLine::transform(const ClipboardItem& item, bool show, const QDateTime& now)
{
    if (!show)
        return {};
    if (item.transformError())
        return {Kind::error, *item.transformError(), false};
    if (!item.transformInFlightTitle())
        return {};
    QString text = *item.transformInFlightTitle() + ellipsis;
    if (item.transformStartedAt())
        text += QLatin1Char(' ') + clockText(elapsedSeconds(*item.transformStartedAt(), now));
    return {Kind::inFlight, text, false};
}

} // namespace quorvane

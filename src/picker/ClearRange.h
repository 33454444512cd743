#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace quorvane {

// The recent spans the header's clear menu takes out of the history.
enum class ClearRange { last15Minutes, lastHour, today };

QList<ClearRange> allClearRanges();
// "Clear Last 15 Minutes", "Clear Last Hour", "Clear Today".
QString clearRangeTitle(ClearRange range);
// The first moment the range clears: a quarter of an hour or an hour
// before `now`, or the start of `now`'s day (local midnight) in `zone`.
QDateTime clearRangeStart(ClearRange range, const QDateTime& now,
                          const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace quorvane

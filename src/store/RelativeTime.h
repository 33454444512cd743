#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace quorvane {

class Clock;

// The short age of a history item as its row shows it: "Just now", "42s",
// "59 min", "23h", "6d", and from a week on the date ("Mar 4" in English).
// A time stamp in the future reads "Just now".
QString relativeTime(const QDateTime& from, const Clock& clock);
QString relativeTime(const QDateTime& from, const QDateTime& now, const QLocale& locale = QLocale());

} // namespace quorvane

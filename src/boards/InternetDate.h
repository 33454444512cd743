#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace quorvane {

// The date form of the board files: ISO 8601 internet date-time with whole
// seconds, written in UTC with a trailing "Z" (2026-01-31T09:05:00Z). A
// numeric offset reads too; a fraction of a second does not.
namespace InternetDate {

QString toString(const QDateTime& date);
std::optional<QDateTime> fromString(const QString& text);

} // namespace InternetDate

} // namespace quorvane

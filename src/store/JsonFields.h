#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QUuid>
#include <optional>

namespace quorvane {

// The value forms shared by the lists the store keeps as JSON in the
// settings: dates as seconds since 2001-01-01 00:00:00 UTC, identifiers as
// upper-case UUID text, whole numbers within 64 bits.
namespace JsonFields {

QJsonValue fromDate(const QDateTime& date);
// A JSON number; none for another type or a value beyond any real date.
std::optional<QDateTime> toDate(const QJsonValue& value);

// A JSON number that is a whole number within 64 bits.
std::optional<qint64> toInteger(const QJsonValue& value);

QJsonValue fromUuid(const QUuid& id);
// A string in the 8-4-4-4-12 hexadecimal form (either letter case).
std::optional<QUuid> toUuid(const QJsonValue& value);

} // namespace JsonFields

} // namespace quorvane

/*
 * Converts a JSON number to qint64, taking a stored integer directly and checking a double for
 * wholeness and range before the cast.
 */
#include "platform/JsonWholeNumber.h"

#include <QJsonValue>
#include <QVariant>
#include <cmath>

namespace quorvane {

std::optional<qint64> wholeNumber(double value)
{
    // 2^63 itself is out of range, hence the strict upper bound.
    if (!std::isfinite(value) || std::trunc(value) != value || value < -9223372036854775808.0
        || value >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(value);
}

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant exact = value.toVariant();
    if (exact.typeId() == QMetaType::LongLong)
        return exact.toLongLong();
    return wholeNumber(value.toDouble());
}

} // namespace quorvane

/*
 * Converts dates, whole numbers and UUIDs between their C++ types and JSON values. toDate() and
 * toUuid() check the JSON type before converting and give nullopt for what they refuse, so callers
 * must test the result.
 */
#include "store/JsonFields.h"

#include "platform/JsonWholeNumber.h"
#include "store/ClipboardItem.h"

#include <QRegularExpression>
#include <QVariant>
#include <cmath>

namespace quorvane::JsonFields {

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 referenceEpochMs = 978307200000LL;

} // namespace

QJsonValue fromDate(const QDateTime& date)
{
    // Milliseconds survive as the fraction: 978307201500 since the Unix epoch gives 1.5, and
    // earlier dates come out negative.
    return double(date.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0;
}

std::optional<QDateTime> toDate(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double ms = value.toDouble() * 1000.0;
    // Far beyond any real date; keeps the conversion below in range.
    if (!std::isfinite(ms) || std::abs(ms) > 1e17)
        return std::nullopt;
    // Rounding to the nearest millisecond absorbs the small error a decimal fraction picks up as a
    // double, which truncation could turn into a lost millisecond.
    return QDateTime::fromMSecsSinceEpoch(std::llround(ms) + referenceEpochMs, Qt::UTC);
}

std::optional<qint64> toInteger(const QJsonValue& value) { return wholeNumber(value); }

QJsonValue fromUuid(const QUuid& id) { return uuidText(id); }

std::optional<QUuid> toUuid(const QJsonValue& value)
{
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!value.isString() || !form.match(value.toString()).hasMatch())
        return std::nullopt;
    return QUuid::fromString(value.toString());
}

} // namespace quorvane::JsonFields

/*
 * Makes pins with a fresh random id and converts them to and from JSON objects. The caller passes
 * the time in, so no clock is read here.
 */
#include "store/QuickPin.h"

#include "store/JsonFields.h"

namespace quorvane {

QuickPin QuickPin::make(const QString& content, const QDateTime& now)
{
    return QuickPin{QUuid::createUuid(), content, now};
}

QJsonObject QuickPin::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), JsonFields::fromUuid(id)},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("pinnedAt"), JsonFields::fromDate(pinnedAt)}};
}

std::optional<QuickPin> QuickPin::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = JsonFields::toUuid(o.value(QStringLiteral("id")));
    const QJsonValue content = o.value(QStringLiteral("content"));
    const auto pinnedAt = JsonFields::toDate(o.value(QStringLiteral("pinnedAt")));
    // Content is tested for its type because toString would make an empty text of any other; a pin
    // with an empty string still reads.
    if (!id || !content.isString() || !pinnedAt)
        return std::nullopt;
    return QuickPin{*id, content.toString(), *pinnedAt};
}

} // namespace quorvane

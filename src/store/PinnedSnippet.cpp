/*
 * Turns saved snippets into JSON objects and back, and sorts lists of them by manual position or
 * by use. Reading pulls out the fields first, rejects the whole record if a required one failed,
 * and only then fills a snippet; a bad colour alone is dropped. Both sorts work on their own copy
 * of the list and return it, so the caller's list keeps its order.
 */
#include "store/PinnedSnippet.h"

#include "store/JsonFields.h"

#include <algorithm>

namespace quorvane {

namespace {

// Absent and null read as `fallback`; another type than a whole number
// reads as nothing.
std::optional<qint64> integerOr(const QJsonObject& o, const QString& key, qint64 fallback)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    // Passing the failure on, not the fallback, lets fromJson tell the cases apart: a "useCount"
    // of null gives 0, while one of "3" in quotes rejects the record.
    return JsonFields::toInteger(v);
}

} // namespace

QJsonObject PinnedSnippet::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), JsonFields::fromUuid(id)},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("content"), content},
                  {QStringLiteral("createdAt"), JsonFields::fromDate(createdAt)},
                  {QStringLiteral("sortOrder"), sortOrder},
                  {QStringLiteral("useCount"), useCount}};
    if (color)
        o.insert(QStringLiteral("color"), rawValue(*color));
    if (lastUsedAt)
        o.insert(QStringLiteral("lastUsedAt"), JsonFields::fromDate(*lastUsedAt));
    return o;
}

std::optional<PinnedSnippet> PinnedSnippet::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = JsonFields::toUuid(o.value(QStringLiteral("id")));
    const QJsonValue title = o.value(QStringLiteral("title"));
    const QJsonValue content = o.value(QStringLiteral("content"));
    const auto createdAt = JsonFields::toDate(o.value(QStringLiteral("createdAt")));
    const auto sortOrder = integerOr(o, QStringLiteral("sortOrder"), 0);
    const auto useCount = integerOr(o, QStringLiteral("useCount"), 0);
    // The two isString tests are needed because toString below would quietly turn a number or a
    // missing key into an empty text. An empty string passes.
    if (!id || !title.isString() || !content.isString() || !createdAt || !sortOrder || !useCount)
        return std::nullopt;

    std::optional<QDateTime> lastUsedAt;
    const QJsonValue lastUsed = o.value(QStringLiteral("lastUsedAt"));
    if (!lastUsed.isUndefined() && !lastUsed.isNull()) {
        lastUsedAt = JsonFields::toDate(lastUsed);
        if (!lastUsedAt)
            return std::nullopt;
    }

    PinnedSnippet s;
    s.id = *id;
    s.title = title.toString();
    s.content = content.toString();
    s.createdAt = *createdAt;
    s.sortOrder = *sortOrder;
    // The result is not checked, unlike the other fields: toString makes a missing or non-string
    // colour an empty string, which takes the same lookup as an unknown name.
    s.color = boardAccentColorFromRaw(o.value(QStringLiteral("color")).toString());
    s.useCount = *useCount;
    s.lastUsedAt = lastUsedAt;
    return s;
}

QList<PinnedSnippet> inManualOrder(QList<PinnedSnippet> snippets)
{
    std::stable_sort(snippets.begin(), snippets.end(),
                     [](const PinnedSnippet& a, const PinnedSnippet& b) { return a.sortOrder < b.sortOrder; });
    return snippets;
}

QList<PinnedSnippet> inUsageOrder(QList<PinnedSnippet> snippets)
{
    // Stable, so the given order decides what the two keys leave equal.
    std::stable_sort(snippets.begin(), snippets.end(), [](const PinnedSnippet& a, const PinnedSnippet& b) {
        if (a.useCount != b.useCount)
            return a.useCount > b.useCount;
        if (a.lastUsedAt.has_value() != b.lastUsedAt.has_value())
            return a.lastUsedAt.has_value();
        // Here both dates are present or both absent, so testing one covers both. With none, the
        // answer is false either way round, which makes the two equal, as the sort requires.
        return a.lastUsedAt && *a.lastUsedAt > *b.lastUsedAt;
    });
    return snippets;
}

} // namespace quorvane

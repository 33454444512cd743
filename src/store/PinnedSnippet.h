#pragma once

#include "store/BoardAccentColor.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

// A text the user saved for repeated pasting, with a title, an optional
// colour and a record of how often it was pasted.
struct PinnedSnippet {
    QUuid id;                  // fixed at creation
    QString title;             // may be empty
    QString content;
    QDateTime createdAt;       // fixed at creation
    qint64 sortOrder = 0;      // manual position; rewritten to the list index on every save
    std::optional<BoardAccentColor> color;
    qint64 useCount = 0;
    std::optional<QDateTime> lastUsedAt;

    // "color" and "lastUsedAt" are left out when absent.
    QJsonObject toJson() const;
    // Nothing when the value is not an object, or "id", "title", "content"
    // or "createdAt" is missing or of the wrong type, or "sortOrder",
    // "useCount" or "lastUsedAt" is present with the wrong type (absent or
    // null ones take their defaults). A colour that is not one of the eight
    // names only leaves the snippet without a colour.
    static std::optional<PinnedSnippet> fromJson(const QJsonValue& value);

    bool operator==(const PinnedSnippet&) const = default;
};

// Sorted by sortOrder, smaller first; equal ones keep their order.
QList<PinnedSnippet> inManualOrder(QList<PinnedSnippet> snippets);

// The order of use: more uses first, then the later last use (one with a
// last use before one without), then the given order.
QList<PinnedSnippet> inUsageOrder(QList<PinnedSnippet> snippets);

} // namespace quorvane

#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

// A text kept at hand above the history, independent of its trimming and
// retention. All fields are fixed when the pin is made.
struct QuickPin {
    QUuid id;
    QString content;   // exactly as it was in the history item
    QDateTime pinnedAt;

    // A new pin of `content`, made at `now`.
    static QuickPin make(const QString& content, const QDateTime& now);

    // {"id", "content", "pinnedAt"}; all three are required when reading,
    // other keys are ignored. Nothing when the value is not such an object.
    QJsonObject toJson() const;
    static std::optional<QuickPin> fromJson(const QJsonValue& value);

    bool operator==(const QuickPin&) const = default;
};

} // namespace quorvane

#include "settings/backup/HistoryManifest.h"

#include "boards/InternetDate.h"
#include "store/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace quorvane {

namespace {

// The store writes pin and snippet dates as numbers; inside a backup they
// are internet dates. These turn the named keys from one form to the other.
QJsonObject withInternetDates(QJsonObject object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        if (!object.contains(name))
            continue;
        if (const std::optional<QDateTime> date = JsonFields::toDate(object.value(name)))
            object.insert(name, InternetDate::toString(*date));
    }
    return object;
}

// False when a present, non-null date is not an internet date.
bool withStoreDates(QJsonObject& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        const QJsonValue value = object.value(name);
        if (value.isUndefined() || value.isNull())
            continue;
        const std::optional<QDateTime> date = value.isString() ? InternetDate::fromString(value.toString())
                                                               : std::nullopt;
        if (!date)
            return false;
        object.insert(name, JsonFields::fromDate(*date));
    }
    return true;
}

QString missingKey(const QString& key)
{
    return QStringLiteral("The data couldn't be read because \"%1\" is missing or has the wrong type.").arg(key);
}

} // namespace

QByteArray HistoryManifest::encode() const
{
    QJsonArray itemArray;
    for (const PersistentClipboardItem& item : items)
        itemArray.append(item.toJson(DateStyle::Iso8601));
    QJsonArray pinArray;
    for (const QuickPin& pin : quickPins)
        pinArray.append(withInternetDates(pin.toJson(), {"pinnedAt"}));
    QJsonArray snippetArray;
    for (const PinnedSnippet& snippet : snippets)
        snippetArray.append(withInternetDates(snippet.toJson(), {"createdAt", "lastUsedAt"}));
    // QJsonObject sorts its keys; the manifest is assembled in its own order.
    auto member = [](const char* key, const QJsonValue& value) {
        const QByteArray pair = QJsonDocument(QJsonObject{{QString::fromLatin1(key), value}})
                                    .toJson(QJsonDocument::Compact);
        return pair.mid(1).chopped(1);
    };
    QByteArray json = "{";
    json += member("format_version", formatVersion) + ',';
    json += member("exported_from", exportedFrom) + ',';
    json += member("exported_at", InternetDate::toString(exportedAt)) + ',';
    json += member("items", itemArray) + ',';
    json += member("quickPins", pinArray) + ',';
    json += member("snippets", snippetArray);
    json += '}';
    return json;
}

std::variant<HistoryManifest, QString> HistoryManifest::decode(QByteArray json)
{
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    json = QByteArray();
    if (parseError.error != QJsonParseError::NoError)
        return QStringLiteral("The data couldn't be read because it isn't in the correct format.");
    if (!document.isObject())
        return QStringLiteral("The data couldn't be read because it isn't in the correct format.");
    const QJsonObject object = document.object();
    document = QJsonDocument();
    for (const char* list : {"items", "quickPins", "snippets"})
        if (object.value(QLatin1String(list)).toArray().size() > maxRecords)
            return QStringLiteral("The data couldn't be read because \"%1\" holds more than %2 records.")
                .arg(QLatin1String(list))
                .arg(maxRecords);

    HistoryManifest manifest;
    const std::optional<qint64> version = JsonFields::toInteger(object.value(QStringLiteral("format_version")));
    if (!version)
        return missingKey(QStringLiteral("format_version"));
    manifest.formatVersion = *version;
    const QJsonValue from = object.value(QStringLiteral("exported_from"));
    if (!from.isString())
        return missingKey(QStringLiteral("exported_from"));
    manifest.exportedFrom = from.toString();
    const QJsonValue at = object.value(QStringLiteral("exported_at"));
    const std::optional<QDateTime> exportedAt = at.isString() ? InternetDate::fromString(at.toString()) : std::nullopt;
    if (!exportedAt)
        return missingKey(QStringLiteral("exported_at"));
    manifest.exportedAt = *exportedAt;

    const QJsonValue items = object.value(QStringLiteral("items"));
    if (!items.isArray())
        return missingKey(QStringLiteral("items"));
    const QJsonArray itemArray = items.toArray();
    for (qsizetype i = 0; i < itemArray.size(); ++i) {
        QString why;
        const std::optional<PersistentClipboardItem> item =
            itemArray.at(i).isObject()
                ? PersistentClipboardItem::fromJson(itemArray.at(i).toObject(), DateStyle::Iso8601, &why)
                : std::nullopt;
        if (!item)
            return QStringLiteral("The data couldn't be read because item %1 is not valid%2.")
                .arg(i)
                .arg(why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')'));
        manifest.items.append(*item);
    }

    const QJsonValue pins = object.value(QStringLiteral("quickPins"));
    if (!pins.isArray())
        return missingKey(QStringLiteral("quickPins"));
    for (const QJsonValue& value : pins.toArray()) {
        QJsonObject pin = value.toObject();
        std::optional<QuickPin> decoded =
            value.isObject() && withStoreDates(pin, {"pinnedAt"}) ? QuickPin::fromJson(pin) : std::nullopt;
        if (!decoded)
            return QStringLiteral("The data couldn't be read because a quick pin is not valid.");
        manifest.quickPins.append(*decoded);
    }

    const QJsonValue snippets = object.value(QStringLiteral("snippets"));
    if (!snippets.isUndefined() && !snippets.isNull()) {
        if (!snippets.isArray())
            return missingKey(QStringLiteral("snippets"));
        for (const QJsonValue& value : snippets.toArray()) {
            QJsonObject snippet = value.toObject();
            std::optional<PinnedSnippet> decoded = value.isObject() && withStoreDates(snippet, {"createdAt", "lastUsedAt"})
                                                       ? PinnedSnippet::fromJson(snippet)
                                                       : std::nullopt;
            if (!decoded)
                return QStringLiteral("The data couldn't be read because a snippet is not valid.");
            manifest.snippets.append(*decoded);
        }
    }
    return manifest;
}

} // namespace quorvane

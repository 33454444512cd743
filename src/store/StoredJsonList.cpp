/*
 * Turns a list held as JSON text under one settings key into a QJsonArray and back, and preserves
 * what could not be read. A read starts with stored(), whose reader feeds the header's
 * decodeStored(); settle() then calls reportDropped() or keepAside() according to the outcome.
 * Both must run before the next write to the key, because they copy the value found there at that
 * moment.
 */
#include "store/StoredJsonList.h"

#include "platform/UserDefaults.h"
#include "store/DiagnosticLogger.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace quorvane {

StoredJsonList::StoredJsonList(UserDefaults& defaults, QString key, QString partialEvent)
    : m_defaults(defaults), m_key(std::move(key)), m_partialEvent(std::move(partialEvent))
{
}

StoredJsonList::Reader StoredJsonList::stored() const
{
    // An empty reader means nothing is stored, which decodeStored() takes as an empty list. A
    // reader that yields no bytes would count as unreadable instead.
    if (!m_defaults.contains(m_key))
        return {};
    return m_defaults.dataReader(m_key);
}

std::optional<QJsonArray> StoredJsonList::parseArray(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

void StoredJsonList::reportDropped(int loaded, int dropped)
{
    DiagnosticLogger::shared().log(m_partialEvent, {{QStringLiteral("loaded"), QString::number(loaded)},
                                                    {QStringLiteral("dropped"), QString::number(dropped)}});
    keepAside(QStringLiteral("partial"));
}

QString StoredJsonList::keepAside(const QString& reason)
{
    const std::optional<QVariant> value = m_defaults.object(m_key);
    if (!value)
        return {};
    // The same damaged value is met again at every start until the list is
    // next saved; one copy of it is enough.
    const QString base = asideKey(m_key);
    QString target = base;
    // With a different value already under "k.unreadable", the first round moves the target to
    // "k.unreadable-2" and the second tests that key. An earlier copy is thus never overwritten.
    for (int n = 2;; ++n) {
        const std::optional<QVariant> existing = m_defaults.object(target);
        if (!existing)
            break;
        if (*existing == *value)
            return target;
        target = base + QLatin1Char('-') + QString::number(n);
    }
    m_defaults.set(target, *value);
    DiagnosticLogger::shared().log(QStringLiteral("STORED_LIST_KEPT_ASIDE"),
                                   {{QStringLiteral("key"), m_key},
                                    {QStringLiteral("keptAs"), target},
                                    {QStringLiteral("reason"), reason}});
    return target;
}

void StoredJsonList::writeLater(std::function<QJsonArray()> array)
{
    m_defaults.setData(m_key, [array = std::move(array)] {
        return QJsonDocument(array()).toJson(QJsonDocument::Compact);
    });
}

} // namespace quorvane

#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quorvane {

class UserDefaults;

// A list that the store keeps in the settings as one data value holding
// UTF-8 JSON text: an array with one element per entry. A change hands the
// entries over as they are (a shared copy); the settings' writer encodes
// them on its thread, so that a change to a long list, or to one holding
// megabytes, costs the caller nothing it would wait for.
//
// Reading is tolerant per element: an element that does not decode is
// dropped and counted. Reading never costs the user the stored value
// either: a value that is not a JSON array, or one of whose elements had
// to be dropped, is first copied as it stands to a key of its own
// ("<key>.unreadable", then "-2", "-3" ...), where later saves of the list
// never reach it. Both are logged.
class StoredJsonList {
public:
    // `partialEvent` names the log event of a read that dropped elements.
    StoredJsonList(UserDefaults& defaults, QString key, QString partialEvent);

    template <typename T>
    struct Decoded {
        QList<T> values;
        int dropped = 0;
        bool unreadable = false; // stored, but not a JSON array
    };
    template <typename T>
    using Decoder = std::function<std::optional<T>(const QJsonValue&)>;

    template <typename T>
    Decoded<T> read(const Decoder<T>& decode)
    {
        return settle(decodeStored(stored(), decode));
    }

    // The read in two steps, so that the reading and decoding of megabytes
    // of stored text may run on another thread: what reads the stored
    // bytes, taken here (none when nothing is stored); decodeStored() on
    // any thread; settle() back here, which keeps aside and logs what did
    // not read.
    using Reader = std::function<std::optional<QByteArray>()>;
    Reader stored() const;
    template <typename T>
    static Decoded<T> decodeStored(const Reader& stored, const Decoder<T>& decode)
    {
        Decoded<T> result;
        if (!stored)
            return result;
        // A value of another kind reads as no array at all.
        const QByteArray bytes = stored().value_or(QByteArray());
        const std::optional<QJsonArray> array = parseArray(bytes);
        if (!array) {
            result.unreadable = true;
            return result;
        }
        for (const QJsonValue& element : *array) {
            if (std::optional<T> value = decode(element))
                result.values.append(std::move(*value));
            else
                ++result.dropped;
        }
        return result;
    }
    template <typename T>
    Decoded<T> settle(Decoded<T> result)
    {
        if (result.unreadable)
            keepAside(QStringLiteral("unreadable"));
        else if (result.dropped > 0)
            reportDropped(int(result.values.size()), result.dropped);
        return result;
    }

    // Replaces the stored value with `entries`, each given by `toJson`,
    // which runs later, on any thread.
    template <typename T, typename ToJson>
    void write(const QList<T>& entries, ToJson toJson)
    {
        writeLater([entries, toJson] {
            QJsonArray array;
            for (const T& entry : entries)
                array.append(toJson(entry));
            return array;
        });
    }

    // The key under which an unreadable value of `key` is kept first.
    static QString asideKey(const QString& key) { return key + QStringLiteral(".unreadable"); }

private:
    void writeLater(std::function<QJsonArray()> array);
    static std::optional<QJsonArray> parseArray(const QByteArray& bytes);
    void reportDropped(int loaded, int dropped);
    QString keepAside(const QString& reason);

    UserDefaults& m_defaults;
    QString m_key;
    QString m_partialEvent;
};

} // namespace quorvane

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

class QIODevice;

namespace quorvane {

// Writes a JSON array of objects to a device one object at a time, byte
// for byte as QJsonDocument::toJson(Compact) writes the whole array, so
// that only one object is held encoded at once. A long string member goes
// straight from its text to the device, never held encoded whole.
class JsonArrayStream {
public:
    explicit JsonArrayStream(QIODevice& out);

    struct LongMember {
        QString key;  // written plain: a name of letters only
        QString text;
    };
    // Writes `object` with each of `longs` as its member: `object` holds
    // those keys with an empty string, so that its members stay in order.
    bool append(const QJsonObject& object, const QList<LongMember>& longs = {});
    // Closes the array and checks that the device holds every byte written.
    bool finish();

    QString error() const { return m_error; }

private:
    bool put(QByteArrayView bytes);
    bool flush();

    QIODevice& m_out;
    qint64 m_written = 0;
    bool m_first = true;
    QByteArray m_buffer;
    QString m_error;
};

} // namespace quorvane

#include "store/JsonArrayStream.h"

#include "platform/AtomicFileWriter.h"
#include "store/JsonLongString.h"

#include <QIODevice>
#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace quorvane {

JsonArrayStream::JsonArrayStream(QIODevice& out) : m_out(out) {}

namespace {

// Short records are gathered up to this size before a write, so that a
// history of many small items costs few system calls.
constexpr qsizetype bufferBytes = 256 * 1024;

} // namespace

bool JsonArrayStream::put(QByteArrayView bytes)
{
    m_buffer.append(bytes);
    return m_buffer.size() < bufferBytes || flush();
}

bool JsonArrayStream::flush()
{
    if (m_buffer.isEmpty())
        return true;
    if (!AtomicFileWriter::writeAll(m_out, m_buffer, &m_error))
        return false;
    m_written += m_buffer.size();
    m_buffer.clear();
    return true;
}

bool JsonArrayStream::append(const QJsonObject& object, const QList<LongMember>& longs)
{
    if (!put(std::exchange(m_first, false) ? "[" : ","))
        return false;
    const QByteArray shortForm = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Outside a string every quote is bare, inside one every quote is
    // escaped: `"key":""` can only be the member itself.
    struct Place {
        qsizetype valueAt; // the opening quote of the empty value
        const QString* text;
    };
    QList<Place> places;
    for (const LongMember& member : longs) {
        const QByteArray marker = '"' + member.key.toUtf8() + QByteArrayLiteral("\":\"\"");
        const qsizetype at = shortForm.indexOf(marker);
        if (at < 0) {
            m_error = QStringLiteral("the record has no member \"%1\" to write").arg(member.key);
            return false;
        }
        places.append({at + marker.size() - 2, &member.text});
    }
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.valueAt < b.valueAt; });
    qsizetype from = 0;
    for (const Place& place : std::as_const(places)) {
        if (!put(QByteArrayView(shortForm).sliced(from, place.valueAt - from)) || !flush())
            return false;
        if (!JsonLongString::write(m_out, *place.text, &m_error, &m_written))
            return false;
        from = place.valueAt + 2;
    }
    return put(QByteArrayView(shortForm).sliced(from));
}

bool JsonArrayStream::finish()
{
    if (!put(m_first ? "[]" : "]") || !flush())
        return false;
    // What is in the file is what counts, whatever the writes said.
    if (m_out.size() != m_written) {
        m_error = QStringLiteral("only %1 of %2 bytes reached the disk").arg(m_out.size()).arg(m_written);
        return false;
    }
    return true;
}

} // namespace quorvane

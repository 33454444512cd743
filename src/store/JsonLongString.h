#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

class QIODevice;

namespace quorvane {

// A long text inside a record's JSON, decoded straight into its string
// without Qt's parser building the whole record first: that holds the text
// three times over (as JSON, parsed, and taken out), where this holds it as
// JSON and as the text alone.
namespace JsonLongString {

// Where the string value of `key` lies in `object`, the JSON text of one
// object whose grammar is known to be good: from its opening quote to past
// its closing one. None when the key is not there exactly once as plain
// text, when its value is no string, or when any key of the object is
// written with an escape (it might spell `key` too).
std::optional<std::pair<qsizetype, qsizetype>> findMember(QByteArrayView object, QByteArrayView key);

// The text of a quoted JSON string of good grammar, decoded as Qt's parser
// decodes it; none when Qt would refuse it (its UTF-8 is broken).
std::optional<QString> decode(QByteArrayView quoted);

// The same for a string that comes in pieces: its bytes between the quotes,
// cut anywhere, decoded as they come, so that the text is held once and
// its JSON never whole.
class Decoder {
public:
    // Room for a text of `units` UTF-16 units, made once: a string of that
    // many bytes never needs more.
    void reserve(qsizetype units) { m_text.reserve(units); }
    // False once the string is known not to read.
    bool feed(QByteArrayView raw);
    // The text, or none when Qt would refuse the string; once.
    std::optional<QString> finish();

private:
    QString m_text;
    QByteArray m_carry; // an escape or character cut by the piece's end
    bool m_escapes = false;
    bool m_failed = false;
};

// Appends `text` to `out` as a quoted JSON string, byte for byte as
// QJsonDocument writes it: UTF-8, with quotes, backslashes and control
// characters escaped, and a lone surrogate as a \u escape.
void encode(QStringView text, QByteArray& out);

// The same, written to `out` a piece at a time, so that no more than a
// piece of a long text is held encoded at once. False, with the reason in
// `error`, when the device takes no more. Adds the bytes written to
// `written`.
bool write(QIODevice& out, QStringView text, QString* error, qint64* written = nullptr);
// The same for a text held one byte a character, widened a piece at a
// time rather than whole.
bool write(QIODevice& out, QLatin1StringView text, QString* error, qint64* written = nullptr);

} // namespace JsonLongString

} // namespace quorvane

#include "store/JsonLongString.h"

#include "platform/AtomicFileWriter.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorvane::JsonLongString {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

qsizetype skipSpace(QByteArrayView json, qsizetype i)
{
    while (i < json.size() && isSpace(json[i]))
        ++i;
    return i;
}

// Past the closing quote of the string whose opening quote is at `i`.
qsizetype skipString(QByteArrayView json, qsizetype i)
{
    for (++i; i < json.size(); ++i) {
        if (json[i] == '\\')
            ++i;
        else if (json[i] == '"')
            return i + 1;
    }
    return json.size();
}

// Past the value that starts at `i`.
qsizetype skipValue(QByteArrayView json, qsizetype i)
{
    int depth = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') {
            i = skipString(json, i);
        } else if (c == '{' || c == '[') {
            ++depth;
            ++i;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return i;
            --depth;
            ++i;
        } else if (depth == 0 && (c == ',' || isSpace(c))) {
            return i;
        } else {
            ++i;
        }
        if (depth == 0 && (c == '"' || c == '}' || c == ']'))
            return i;
    }
    return i;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

char hexDigit(unsigned value) { return char(value < 10 ? '0' + value : 'a' + value - 10); }

// The UTF-16 units of `text` from `from` to `to` (which splits no pair
// that is whole), encoded without quotes, at `out`, which has room for six
// bytes a unit. Returns past the last byte written.
char* encodeUnits(QStringView text, qsizetype from, qsizetype to, char* out)
{
    const char16_t* units = text.utf16();
    for (qsizetype i = from; i < to; ++i) {
        const char16_t u = units[i];
        if (u >= 0x20 && u < 0x80 && u != u'"' && u != u'\\') {
            *out++ = char(u);
        } else if (u < 0x80) {
            *out++ = '\\';
            switch (u) {
            case u'"': *out++ = '"'; break;
            case u'\\': *out++ = '\\'; break;
            case u'\b': *out++ = 'b'; break;
            case u'\f': *out++ = 'f'; break;
            case u'\n': *out++ = 'n'; break;
            case u'\r': *out++ = 'r'; break;
            case u'\t': *out++ = 't'; break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hexDigit(u >> 4);
                *out++ = hexDigit(u & 0xf);
            }
        } else if (u < 0x800) {
            *out++ = char(0xc0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xe0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(units[i + 1])) {
            const char32_t c = QChar::surrogateToUcs4(u, units[++i]);
            *out++ = char(0xf0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3f));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else {
            // A surrogate without its other half has no UTF-8 form.
            *out++ = '\\';
            *out++ = 'u';
            *out++ = hexDigit(u >> 12);
            *out++ = hexDigit((u >> 8) & 0xf);
            *out++ = hexDigit((u >> 4) & 0xf);
            *out++ = hexDigit(u & 0xf);
        }
    }
    return out;
}

// Each UTF-16 unit takes six bytes at most (an escape; a pair takes four).
constexpr qsizetype maxBytesPerUnit = 6;
// The units encoded at once when writing: a few hundred kilobytes held.
constexpr qsizetype unitsPerPiece = 64 * 1024;

} // namespace

void encode(QStringView text, QByteArray& out)
{
    const qsizetype start = out.size();
    out.resize(start + 2 + text.size() * maxBytesPerUnit);
    char* p = out.data() + start;
    *p++ = '"';
    p = encodeUnits(text, 0, text.size(), p);
    *p++ = '"';
    out.truncate(p - out.constData());
}

namespace {

// Writes the quoted string whose `size` units `pieceAt(from, to)` gives a
// piece at a time, each piece as a text of its own (from its first unit).
template <typename Pieces>
bool writePieces(QIODevice& out, qsizetype size, Pieces pieceAt, QString* error, qint64* written)
{
    QByteArray piece((unitsPerPiece + 1) * maxBytesPerUnit + 2, Qt::Uninitialized);
    qsizetype at = 0;
    bool first = true;
    do {
        qsizetype to = std::min(size, at + unitsPerPiece);
        QStringView units = pieceAt(at, to);
        // A pair stays whole within one piece.
        if (to < size && QChar::isHighSurrogate(units.back().unicode()))
            units = pieceAt(at, ++to);
        char* p = piece.data();
        if (std::exchange(first, false))
            *p++ = '"';
        p = encodeUnits(units, 0, units.size(), p);
        if (to == size)
            *p++ = '"';
        at = to;
        const qsizetype bytes = p - piece.constData();
        if (!AtomicFileWriter::writeAll(out, QByteArray::fromRawData(piece.constData(), bytes), error))
            return false;
        if (written)
            *written += bytes;
    } while (at < size);
    return true;
}

} // namespace

bool write(QIODevice& out, QStringView text, QString* error, qint64* written)
{
    return writePieces(
        out, text.size(), [text](qsizetype from, qsizetype to) { return text.sliced(from, to - from); }, error,
        written);
}

bool write(QIODevice& out, QLatin1StringView text, QString* error, qint64* written)
{
    QString wide;
    return writePieces(
        out, text.size(),
        [text, &wide](qsizetype from, qsizetype to) {
            wide = QString(text.sliced(from, to - from));
            return QStringView(wide);
        },
        error, written);
}

std::optional<std::pair<qsizetype, qsizetype>> findMember(QByteArrayView object, QByteArrayView key)
{
    qsizetype i = skipSpace(object, 0);
    if (i == object.size() || object[i] != '{')
        return std::nullopt;
    std::optional<std::pair<qsizetype, qsizetype>> found;
    bool twice = false;
    for (i = skipSpace(object, i + 1); i < object.size() && object[i] == '"';) {
        const qsizetype keyEnd = skipString(object, i);
        const QByteArrayView name = object.sliced(i + 1, keyEnd - i - 2);
        if (name.contains('\\'))
            return std::nullopt;
        i = skipSpace(object, keyEnd);
        if (i == object.size() || object[i] != ':')
            return std::nullopt;
        i = skipSpace(object, i + 1);
        const qsizetype valueEnd = skipValue(object, i);
        if (name == key) {
            twice = twice || found.has_value();
            if (i == object.size() || object[i] != '"')
                return std::nullopt;
            found = std::pair{i, valueEnd};
        }
        i = skipSpace(object, valueEnd);
        if (i < object.size() && object[i] == ',')
            i = skipSpace(object, i + 1);
    }
    if (twice)
        return std::nullopt;
    return found;
}

namespace {

// Decodes `inner`, the inside of a JSON string of good grammar whose
// escapes and UTF-8 sequences are whole, to `out`, which has room for a
// unit a byte. A byte order mark at its start is text when
// `keepInitialBom`; Qt drops one at the start of a string without
// escapes. False when Qt would refuse the string.
bool decodeInto(QByteArrayView inner, QChar*& out, bool keepInitialBom)
{
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QStringDecoder run(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    qsizetype at = 0;
    while (at < inner.size()) {
        const char* escape = static_cast<const char*>(std::memchr(inner.data() + at, '\\', size_t(inner.size() - at)));
        const qsizetype runEnd = escape ? escape - inner.data() : inner.size();
        if (runEnd > at) {
            QStringDecoder& utf8 = at == 0 && !keepInitialBom ? whole : run;
            out = utf8.appendToBuffer(out, inner.sliced(at, runEnd - at));
            if (utf8.hasError())
                return false;
        }
        if (!escape)
            break;
        if (runEnd + 1 >= inner.size())
            return false;
        const char kind = inner[runEnd + 1];
        at = runEnd + 2;
        switch (kind) {
        case '"': *out++ = QLatin1Char('"'); break;
        case '\\': *out++ = QLatin1Char('\\'); break;
        case '/': *out++ = QLatin1Char('/'); break;
        case 'b': *out++ = QLatin1Char('\b'); break;
        case 'f': *out++ = QLatin1Char('\f'); break;
        case 'n': *out++ = QLatin1Char('\n'); break;
        case 'r': *out++ = QLatin1Char('\r'); break;
        case 't': *out++ = QLatin1Char('\t'); break;
        case 'u': {
            if (at + 4 > inner.size())
                return false;
            char16_t unit = 0;
            for (int k = 0; k < 4; ++k)
                unit = char16_t(unit * 16 + hexValue(inner[at + k]));
            *out++ = QChar(unit);
            at += 4;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// How many bytes from the start of `bytes`, which starts at an escape or
// character, are whole escapes and whole UTF-8 sequences.
qsizetype wholePrefix(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        const uchar c = uchar(bytes[i]);
        qsizetype length = 1;
        if (c == '\\')
            length = i + 1 < bytes.size() && bytes[i + 1] == 'u' ? 6 : 2;
        else if (c >= 0xf0)
            length = 4;
        else if (c >= 0xe0)
            length = 3;
        else if (c >= 0xc0)
            length = 2;
        if (i + length > bytes.size())
            break;
        i += length;
    }
    return i;
}

} // namespace

std::optional<QString> decode(QByteArrayView quoted)
{
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return std::nullopt;
    const QByteArrayView inner = quoted.sliced(1, quoted.size() - 2);
    // Each byte or escape gives one UTF-16 unit at most.
    QString text(inner.size(), Qt::Uninitialized);
    QChar* out = text.data();
    if (!decodeInto(inner, out, inner.contains('\\')))
        return std::nullopt;
    text.truncate(out - text.constData());
    return text;
}

bool Decoder::feed(QByteArrayView raw)
{
    if (m_failed)
        return false;
    QByteArray joined;
    if (!m_carry.isEmpty()) {
        joined = m_carry;
        joined.append(raw);
        raw = joined;
    }
    const qsizetype whole = wholePrefix(raw);
    const QByteArrayView inner = raw.first(whole);
    m_escapes = m_escapes || inner.contains('\\');
    const qsizetype start = m_text.size();
    // Room grows by doubling, so that a long text is not copied again and
    // again as its pieces come.
    if (start + whole > m_text.capacity())
        m_text.reserve(std::max(start + whole, 2 * m_text.capacity()));
    m_text.resize(start + whole);
    QChar* out = m_text.data() + start;
    if (!decodeInto(inner, out, true)) {
        m_failed = true;
        m_text = QString();
        return false;
    }
    m_text.truncate(out - m_text.constData());
    m_carry = raw.sliced(whole).toByteArray();
    return true;
}

std::optional<QString> Decoder::finish()
{
    // Bytes left over end the string inside an escape or a character.
    if (m_failed || !m_carry.isEmpty())
        return std::nullopt;
    if (!m_escapes && m_text.startsWith(QChar(0xfeff)))
        m_text.remove(0, 1);
    m_text.squeeze();
    return std::exchange(m_text, QString());
}

} // namespace quorvane::JsonLongString

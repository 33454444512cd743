#include "store/JsonLongString.h"

#include <QStringDecoder>

#include <cstring>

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

} // namespace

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

std::optional<QString> decode(QByteArrayView quoted)
{
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return std::nullopt;
    const QByteArrayView inner = quoted.sliced(1, quoted.size() - 2);
    // Each byte or escape gives one UTF-16 unit at most.
    QString text(inner.size(), Qt::Uninitialized);
    QChar* out = text.data();
    // Every run between escapes is whole UTF-8. A byte order mark is text,
    // but at the start of a string without escapes, where Qt drops one.
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QStringDecoder run(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    qsizetype at = 0;
    while (at < inner.size()) {
        const char* escape = static_cast<const char*>(std::memchr(inner.data() + at, '\\', size_t(inner.size() - at)));
        const qsizetype runEnd = escape ? escape - inner.data() : inner.size();
        if (runEnd > at) {
            QStringDecoder& utf8 = at == 0 && !escape ? whole : run;
            out = utf8.appendToBuffer(out, inner.sliced(at, runEnd - at));
            if (utf8.hasError())
                return std::nullopt;
        }
        if (!escape)
            break;
        if (runEnd + 1 >= inner.size())
            return std::nullopt;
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
                return std::nullopt;
            char16_t unit = 0;
            for (int k = 0; k < 4; ++k)
                unit = char16_t(unit * 16 + hexValue(inner[at + k]));
            *out++ = QChar(unit);
            at += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    text.truncate(out - text.constData());
    return text;
}

} // namespace quorvane::JsonLongString

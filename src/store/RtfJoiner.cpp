#include "store/RtfJoiner.h"

#include <QByteArrayView>
#include <QSet>

namespace quorvane {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || isLineBreak(c) || c == '\0'; }

// Groups that belong in front of the text. Their numbering is what the
// text's \fN, \cfN, \sN words refer to.
const QSet<QByteArray>& headerDestinations()
{
    static const QSet<QByteArray> names{
        "fonttbl",     "colortbl",     "expandedcolortbl",   "stylesheet", "listtable",
        "listoverridetable", "rsidtbl", "filetbl",           "revtbl",     "themedata",
        "colorschememapping", "latentstyles", "datastore",   "xmlnstbl",   "defchp",
        "defpap",      "pgdsctbl",     "mmathPr",            "info",       "generator"};
    return names;
}

// Metadata that differs from copy to copy (creation time, writer) and
// carries no formatting: left out so that it does not keep documents apart.
bool isMetadata(const QByteArray& name) { return name == "info" || name == "generator"; }

// Skips the control word or control symbol that starts at `i` (a
// backslash) and returns the index after it, its delimiting space and, for
// \binN, its N bytes of data; -1 when it runs past `limit`.
qsizetype skipControl(const QByteArray& s, qsizetype i, qsizetype limit, QByteArray* word = nullptr)
{
    if (i + 1 >= limit)
        return -1;
    if (!isLetter(s[i + 1])) {
        // \'hh carries two hex digits; every other symbol is one character.
        const qsizetype next = s[i + 1] == '\'' ? i + 4 : i + 2;
        return next <= limit ? next : -1;
    }
    qsizetype j = i + 1;
    while (j < limit && isLetter(s[j]))
        ++j;
    const QByteArray name = s.mid(i + 1, j - i - 1);
    const qsizetype paramStart = j;
    if (j < limit && s[j] == '-')
        ++j;
    while (j < limit && isDigit(s[j]))
        ++j;
    const qint64 param = s.mid(paramStart, j - paramStart).toLongLong();
    if (j < limit && s[j] == ' ')
        ++j;
    if (name == "bin" && param > 0) {
        if (param > limit - j)
            return -1;
        j += param;
    }
    if (word)
        *word = name;
    return j;
}

// The index after the brace that closes the group opened at `open`; -1 when
// the group does not close before `limit`.
qsizetype groupEnd(const QByteArray& s, qsizetype open, qsizetype limit)
{
    int depth = 0;
    qsizetype i = open;
    while (i < limit) {
        const char c = s[i];
        if (c == '\\') {
            i = skipControl(s, i, limit);
            if (i < 0)
                return -1;
            continue;
        }
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return i + 1;
        }
        ++i;
    }
    return -1;
}

// The destination name of the group opened at `open`: its first control
// word, after an optional \* marker.
QByteArray destination(const QByteArray& s, qsizetype open, qsizetype limit)
{
    qsizetype i = open + 1;
    while (i < limit && isLineBreak(s[i]))
        ++i;
    if (i + 1 < limit && s[i] == '\\' && s[i + 1] == '*') {
        i += 2;
        while (i < limit && (isLineBreak(s[i]) || s[i] == ' '))
            ++i;
    }
    if (i >= limit || s[i] != '\\')
        return {};
    QByteArray word;
    skipControl(s, i, limit, &word);
    return word;
}

void appendEscaped(QByteArray& out, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        switch (unit) {
        case u'\\':
            out += "\\\\";
            break;
        case u'{':
            out += "\\{";
            break;
        case u'}':
            out += "\\}";
            break;
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += "\\par\n";
            break;
        case u'\n':
            out += "\\par\n";
            break;
        case u'\t':
            out += "\\tab ";
            break;
        default:
            if (unit < 0x20 || unit == 0x7F)
                break; // other control characters have no meaning in RTF text
            if (unit < 0x80) {
                out += char(unit);
            } else {
                // \uN takes a signed 16-bit number; characters beyond the
                // BMP are written as their two surrogates, as Word does.
                out += "\\u" + QByteArray::number(qint16(unit)) + '?';
            }
        }
    }
}

} // namespace

std::optional<RtfJoiner::Parts> RtfJoiner::split(const QByteArray& document)
{
    qsizetype start = 0;
    while (start < document.size() && isBlank(document[start]))
        ++start;
    qsizetype stop = document.size();
    while (stop > start && isBlank(document[stop - 1]))
        --stop;
    if (!QByteArrayView(document).sliced(start).startsWith("{\\rtf"))
        return std::nullopt;
    if (groupEnd(document, start, stop) != stop)
        return std::nullopt;

    const qsizetype close = stop - 1;
    Parts parts;
    parts.header = "{";
    qsizetype committed = start + 1; // first byte not yet taken into the header
    qsizetype pos = start + 1;
    bool sawTable = false;
    // The header is the leading control words and tables; control words
    // after the last table (page size, paragraph and character formatting)
    // already belong to the text.
    while (pos < close) {
        const char c = document[pos];
        if (isLineBreak(c)) {
            ++pos;
        } else if (c == '\\' && pos + 1 < close && isLetter(document[pos + 1])) {
            pos = skipControl(document, pos, close);
            if (pos < 0)
                return std::nullopt;
        } else if (c == '{') {
            const QByteArray name = destination(document, pos, close);
            if (!headerDestinations().contains(name))
                break;
            const qsizetype after = groupEnd(document, pos, close);
            if (after < 0)
                return std::nullopt;
            parts.header += document.mid(committed, (isMetadata(name) ? pos : after) - committed);
            committed = after;
            pos = after;
            sawTable = true;
        } else {
            break;
        }
    }
    if (!sawTable) {
        parts.header += document.mid(committed, pos - committed);
        committed = pos;
    }
    // Line breaks are not content in RTF; without them, a header that lost
    // its metadata compares equal to one that never had any.
    while (parts.header.endsWith('\n') || parts.header.endsWith('\r'))
        parts.header.chop(1);
    parts.body = document.mid(committed, close - committed);
    return parts;
}

QByteArray RtfJoiner::join(const QList<std::optional<QByteArray>>& documents, const QStringList& plainTexts)
{
    QList<Parts> parts;
    for (const auto& document : documents) {
        if (!document)
            return fromPlainTexts(plainTexts);
        auto split = RtfJoiner::split(*document);
        if (!split || (!parts.isEmpty() && split->header != parts.first().header))
            return fromPlainTexts(plainTexts);
        parts.append(std::move(*split));
    }
    if (parts.isEmpty())
        return fromPlainTexts(plainTexts);
    if (parts.size() == 1)
        return *documents.first();

    // Each body in a group of its own, so that formatting it leaves switched
    // on at its end does not run into the next item.
    QByteArray out = parts.first().header;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        out += '{';
        out += parts[i].body;
        if (i + 1 < parts.size())
            out += "\\par";
        out += "}\n";
    }
    out += '}';
    return out;
}

QByteArray RtfJoiner::fromPlainTexts(const QStringList& texts)
{
    QByteArray out = "{\\rtf1\\ansi\\uc1\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Sans;}}\n\\f0 ";
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += "\\par\n";
        appendEscaped(out, texts[i]);
    }
    out += '}';
    return out;
}

} // namespace quorvane

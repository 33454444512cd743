#include "store/RtfPlainText.h"

#include <QSet>

#include <cctype>

namespace quorvane {

namespace Windows1252 {

QChar character(unsigned char byte)
{
    // 0x80 to 0x9F; the five bytes the code page leaves out stay as their
    // Latin-1 control characters.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(high[byte - 0x80]);
    return QChar(char16_t(byte));
}

QString decode(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text.append(character(static_cast<unsigned char>(byte)));
    return text;
}

} // namespace Windows1252

namespace RtfPlainText {

namespace {

// Destinations whose text is not the document's.
bool isSkippedDestination(const QByteArray& word)
{
    static const QSet<QByteArray> words = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer", "headerl", "headerr",
        "headerf", "footerl", "footerr", "footerf", "listtable", "listoverridetable", "rsidtbl",
        "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore",
        "object", "fldinst", "filetbl", "revtbl", "pgdsctbl", "operator", "author", "title",
        "comment", "doccomm", "company", "nonshppict", "bkmkstart", "bkmkend", "field_inst",
    };
    return words.contains(word);
}

struct Group {
    bool skip = false;
    int unicodeSkip = 1;
};

} // namespace

std::optional<QString> read(const QByteArray& document)
{
    if (!document.startsWith("{\\rtf"))
        return std::nullopt;
    QString text;
    QList<Group> groups{Group{}};
    int pendingSkip = 0; // characters still to drop after a \uN
    const qsizetype size = document.size();
    qsizetype i = 0;
    const auto put = [&](QChar c) {
        if (groups.last().skip)
            return;
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        text.append(c);
    };
    while (i < size) {
        const char c = document[i];
        if (c == '{') {
            groups.append(groups.last());
            pendingSkip = 0;
            ++i;
            // "{\*\word": an ignorable destination.
            if (i + 1 < size && document[i] == '\\' && document[i + 1] == '*')
                groups.last().skip = true;
            continue;
        }
        if (c == '}') {
            if (groups.size() > 1)
                groups.removeLast();
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            put(Windows1252::character(static_cast<unsigned char>(c)));
            ++i;
            continue;
        }
        // A control symbol or word.
        ++i;
        if (i >= size)
            break;
        const char next = document[i];
        if (!std::isalpha(static_cast<unsigned char>(next))) {
            ++i;
            switch (next) {
            case '\\':
            case '{':
            case '}':
                put(QChar(char16_t(next)));
                break;
            case '~':
                put(QChar(0x00A0));
                break;
            case '_':
                put(QChar(0x2011));
                break;
            case '\'': {
                if (i + 2 <= size) {
                    bool ok = false;
                    const int byte = document.mid(i, 2).toInt(&ok, 16);
                    i += 2;
                    if (ok)
                        put(Windows1252::character(static_cast<unsigned char>(byte)));
                }
                break;
            }
            case '\r':
            case '\n':
                put(QLatin1Char('\n'));
                break;
            default: // \- \* and the like: nothing to show
                break;
            }
            continue;
        }
        qsizetype start = i;
        while (i < size && std::isalpha(static_cast<unsigned char>(document[i])))
            ++i;
        const QByteArray word = document.mid(start, i - start);
        std::optional<int> parameter;
        start = i;
        if (i < size && (document[i] == '-' || std::isdigit(static_cast<unsigned char>(document[i])))) {
            ++i;
            while (i < size && std::isdigit(static_cast<unsigned char>(document[i])))
                ++i;
            parameter = document.mid(start, i - start).toInt();
        }
        if (i < size && document[i] == ' ')
            ++i; // the delimiter belongs to the word

        if (isSkippedDestination(word)) {
            groups.last().skip = true;
        } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
            put(QLatin1Char('\n'));
        } else if (word == "tab") {
            put(QLatin1Char('\t'));
        } else if (word == "uc" && parameter) {
            groups.last().unicodeSkip = std::max(0, *parameter);
        } else if (word == "u" && parameter) {
            int code = *parameter;
            if (code < 0)
                code += 65536;
            put(QChar(char16_t(code)));
            pendingSkip = groups.last().unicodeSkip;
        } else if (word == "emdash") {
            put(QChar(0x2014));
        } else if (word == "endash") {
            put(QChar(0x2013));
        } else if (word == "bullet") {
            put(QChar(0x2022));
        } else if (word == "lquote") {
            put(QChar(0x2018));
        } else if (word == "rquote") {
            put(QChar(0x2019));
        } else if (word == "ldblquote") {
            put(QChar(0x201C));
        } else if (word == "rdblquote") {
            put(QChar(0x201D));
        }
    }
    return text;
}

} // namespace RtfPlainText

} // namespace quorvane

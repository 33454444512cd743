#include "store/RtfPlainText.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <cctype>
#include <map>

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
        "colortbl", "stylesheet", "info", "pict", "header", "footer", "headerl", "headerr",
        "headerf", "footerl", "footerr", "footerf", "listtable", "listoverridetable", "rsidtbl",
        "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore",
        "object", "fldinst", "filetbl", "revtbl", "pgdsctbl", "operator", "author", "title",
        "comment", "doccomm", "company", "nonshppict", "bkmkstart", "bkmkend", "field_inst",
    };
    return words.contains(word);
}

// The code page of a font's \fcharset; 0 (ANSI) and 1 (default) mean the
// document's own code page, and so does a character set we do not know.
std::optional<int> codePageOfCharset(int charset)
{
    switch (charset) {
    case 77: return 10000;  // Mac Roman
    case 128: return 932;   // Shift JIS
    case 129: return 949;   // Korean
    case 134: return 936;   // simplified Chinese
    case 136: return 950;   // traditional Chinese
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Central European
    case 254: return 437;
    case 255: return 850;
    default: return std::nullopt;
    }
}

// Decodes the bytes of \'hh escapes (and of 8-bit text) in a code page.
// Windows-1252 is decoded here; any other page by its converter when the
// system has one, else as Windows-1252, which keeps at least the ASCII.
class CodePageDecoder {
public:
    QString decode(int codePage, const QByteArray& bytes)
    {
        if (codePage == 1252 || bytes.isEmpty())
            return Windows1252::decode(bytes);
        auto found = m_decoders.find(codePage);
        if (found == m_decoders.end())
            found = m_decoders.emplace(codePage, decoderFor(codePage)).first;
        if (!found->second.isValid())
            return Windows1252::decode(bytes);
        found->second.resetState();
        return found->second.decode(bytes);
    }

private:
    static QStringDecoder decoderFor(int codePage)
    {
        QList<QByteArray> names;
        if (codePage == 10000)
            names << "macintosh";
        const QByteArray number = QByteArray::number(codePage);
        names << "windows-" + number << "IBM" + number << "cp" + number;
        for (const QByteArray& name : names) {
            QStringDecoder decoder(name.constData());
            if (decoder.isValid())
                return decoder;
        }
        return QStringDecoder();
    }

    std::map<int, QStringDecoder> m_decoders;
};

enum class Destination { Text, Skipped, FontTable };

struct Group {
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
    std::optional<int> font; // \fN in the text; the font being defined in the font table
};

class Reader {
public:
    explicit Reader(const QByteArray& document) : m_doc(document) {}

    QString read()
    {
        const qsizetype size = m_doc.size();
        while (m_i < size) {
            const char c = m_doc[m_i];
            if (c == '{') {
                flushBytes();
                m_groups.append(m_groups.last());
                m_pendingSkip = 0;
                ++m_i;
                // "{\*\word": an ignorable destination.
                if (m_i + 1 < size && m_doc[m_i] == '\\' && m_doc[m_i + 1] == '*'
                    && m_groups.last().destination == Destination::Text)
                    m_groups.last().destination = Destination::Skipped;
                continue;
            }
            if (c == '}') {
                flushBytes();
                if (m_groups.size() > 1)
                    m_groups.removeLast();
                m_pendingSkip = 0;
                ++m_i;
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++m_i;
                continue;
            }
            if (c != '\\') {
                putByte(static_cast<unsigned char>(c));
                ++m_i;
                continue;
            }
            ++m_i;
            if (m_i >= size)
                break;
            if (std::isalpha(static_cast<unsigned char>(m_doc[m_i])))
                controlWord();
            else
                controlSymbol();
        }
        flushBytes();
        return m_text;
    }

private:
    bool inText() const { return m_groups.last().destination == Destination::Text; }

    // The code page of the font in use, else of the document.
    int codePage() const
    {
        const std::optional<int> font = m_groups.last().font ? m_groups.last().font : m_defaultFont;
        if (font) {
            const auto found = m_fontCodePages.constFind(*font);
            if (found != m_fontCodePages.constEnd())
                return *found;
        }
        return m_documentCodePage;
    }

    // A \uN's fallback is dropped whichever form it takes.
    bool skipsFallback()
    {
        if (m_pendingSkip <= 0)
            return false;
        --m_pendingSkip;
        return true;
    }

    void putByte(unsigned char byte)
    {
        if (!inText() || skipsFallback())
            return;
        const int page = codePage();
        if (page != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = page;
        m_bytes.append(char(byte));
    }

    void put(QChar c)
    {
        if (!inText() || skipsFallback())
            return;
        flushBytes();
        m_text.append(c);
    }

    // Bytes in a row are decoded together: in the double-byte code pages
    // one character takes two escapes.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        m_text.append(m_decoder.decode(m_bytesCodePage, m_bytes));
        m_bytes.clear();
    }

    void controlSymbol()
    {
        const char symbol = m_doc[m_i++];
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            put(QChar(char16_t(symbol)));
            break;
        case '~':
            put(QChar(0x00A0));
            break;
        case '_':
            put(QChar(0x2011));
            break;
        case '\'': {
            if (m_i + 2 <= m_doc.size()) {
                bool ok = false;
                const int byte = m_doc.mid(m_i, 2).toInt(&ok, 16);
                m_i += 2;
                if (ok)
                    putByte(static_cast<unsigned char>(byte));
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
    }

    void controlWord()
    {
        const qsizetype size = m_doc.size();
        qsizetype start = m_i;
        while (m_i < size && std::isalpha(static_cast<unsigned char>(m_doc[m_i])))
            ++m_i;
        const QByteArray word = m_doc.mid(start, m_i - start);
        std::optional<int> parameter;
        start = m_i;
        if (m_i < size && (m_doc[m_i] == '-' || std::isdigit(static_cast<unsigned char>(m_doc[m_i])))) {
            ++m_i;
            while (m_i < size && std::isdigit(static_cast<unsigned char>(m_doc[m_i])))
                ++m_i;
            parameter = m_doc.mid(start, m_i - start).toInt();
        }
        if (m_i < size && m_doc[m_i] == ' ')
            ++m_i; // the delimiter belongs to the word

        Group& group = m_groups.last();
        if (group.destination == Destination::FontTable) {
            fontTableWord(word, parameter);
            return;
        }
        if (word == "fonttbl") {
            flushBytes();
            group.destination = Destination::FontTable;
            group.font.reset();
        } else if (isSkippedDestination(word)) {
            flushBytes();
            group.destination = Destination::Skipped;
        } else if (word == "ansicpg" && parameter && *parameter > 0) {
            m_documentCodePage = *parameter;
        } else if (word == "mac") {
            m_documentCodePage = 10000;
        } else if (word == "pc") {
            m_documentCodePage = 437;
        } else if (word == "pca") {
            m_documentCodePage = 850;
        } else if (word == "deff" && parameter) {
            m_defaultFont = *parameter;
        } else if (word == "f" && parameter) {
            group.font = *parameter;
        } else if (word == "plain") {
            group.font.reset();
        } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
            put(QLatin1Char('\n'));
        } else if (word == "tab") {
            put(QLatin1Char('\t'));
        } else if (word == "uc" && parameter) {
            group.unicodeSkip = std::max(0, *parameter);
        } else if (word == "u" && parameter) {
            int code = *parameter;
            if (code < 0)
                code += 65536;
            put(QChar(char16_t(code)));
            m_pendingSkip = group.unicodeSkip;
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

    // "{\f1\fnil\fcharset204 Arial;}": which code page the text of a
    // font is written in. \cpgN names it outright.
    void fontTableWord(const QByteArray& word, const std::optional<int>& parameter)
    {
        if (!parameter)
            return;
        Group& group = m_groups.last();
        if (word == "f") {
            group.font = *parameter;
        } else if (word == "fcharset" && group.font) {
            if (const auto page = codePageOfCharset(*parameter))
                m_fontCodePages.insert(*group.font, *page);
        } else if (word == "cpg" && group.font && *parameter > 0) {
            m_fontCodePages.insert(*group.font, *parameter);
        }
    }

    const QByteArray& m_doc;
    qsizetype m_i = 0;
    QString m_text;
    QList<Group> m_groups{Group{}};
    int m_pendingSkip = 0; // characters still to drop after a \uN
    int m_documentCodePage = 1252;
    std::optional<int> m_defaultFont;
    QHash<int, int> m_fontCodePages;
    QByteArray m_bytes; // escaped bytes not yet decoded, all in one code page
    int m_bytesCodePage = 1252;
    CodePageDecoder m_decoder;
};

} // namespace

std::optional<QString> read(const QByteArray& document)
{
    if (!document.startsWith("{\\rtf"))
        return std::nullopt;
    return Reader(document).read();
}

} // namespace RtfPlainText

} // namespace quorvane

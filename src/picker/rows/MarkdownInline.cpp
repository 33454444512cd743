/*
 * Reduces inline Markdown to its visible text and the ranges of its code spans. One pass from left
 * to right collects plain text in m_pending and moves it into m_nodes whenever a construct needs a
 * node of its own. Delimiters and brackets refer to nodes by index, so nodes are shortened or
 * emptied but never erased. Emphasis inside a link is settled when its bracket closes and the rest
 * after the pass; only then are the nodes joined.
 */
#include "picker/rows/MarkdownInline.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace quorvane {

namespace {

// A piece of the output. The flag marks code spans, whose ranges are reported when the nodes are
// joined.
struct Node {
    QString text;
    bool code = false;
};

// A run of *, _ or ~ that may open or close emphasis. Spent delimiters are
// marked removed rather than erased, so that indices stay valid.
struct Delimiter {
    size_t node = 0;
    QChar ch;
    // `count` falls as markers are matched, while `original` keeps the length of the run as
    // written, which the rule of three needs.
    int count = 0;
    int original = 0;
    bool canOpen = false;
    bool canClose = false;
    bool removed = false;
};

struct Bracket {
    size_t node = 0;
    bool image = false;
    // Cleared when a link closes inside these brackets; the closing bracket is then plain text.
    bool active = true;
    size_t delimiterBottom = 0; // delimiters from here on lie inside the brackets
};

bool isAsciiPunctuation(QChar c)
{
    static const QString punctuation = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    return c.unicode() < 128 && punctuation.contains(c);
}

bool isPunctuation(QChar c)
{
    // Symbols count as punctuation too, so a currency sign beside a run of stars affects it as a
    // comma would.
    return isAsciiPunctuation(c) || c.isPunct() || c.isSymbol();
}

const QHash<QString, QString>& namedEntities()
{
    // Lookups are case-sensitive. A name that is not listed here yields an empty string, and
    // entity() then leaves the text as written.
    static const QHash<QString, QString> entities{
        {QStringLiteral("amp"), QStringLiteral("&")},     {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},      {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},    {QStringLiteral("nbsp"), QString(QChar(0x00A0))},
        {QStringLiteral("copy"), QString(QChar(0x00A9))}, {QStringLiteral("reg"), QString(QChar(0x00AE))},
        {QStringLiteral("trade"), QString(QChar(0x2122))}, {QStringLiteral("hellip"), QString(QChar(0x2026))},
        {QStringLiteral("mdash"), QString(QChar(0x2014))}, {QStringLiteral("ndash"), QString(QChar(0x2013))},
        {QStringLiteral("laquo"), QString(QChar(0x00AB))}, {QStringLiteral("raquo"), QString(QChar(0x00BB))},
        {QStringLiteral("ldquo"), QString(QChar(0x201C))}, {QStringLiteral("rdquo"), QString(QChar(0x201D))},
        {QStringLiteral("lsquo"), QString(QChar(0x2018))}, {QStringLiteral("rsquo"), QString(QChar(0x2019))},
        {QStringLiteral("middot"), QString(QChar(0x00B7))}, {QStringLiteral("bull"), QString(QChar(0x2022))},
        {QStringLiteral("times"), QString(QChar(0x00D7))}, {QStringLiteral("euro"), QString(QChar(0x20AC))},
    };
    return entities;
}

class Parser {
public:
    // Only a reference is kept, so the source must outlive the parser.
    explicit Parser(const QString& source) : m_src(source) {}

    MarkdownInline::Result run()
    {
        // The loop ends because each branch moves m_pos on by at least one. autolink() and
        // entity() leave it alone when they return false, and literal(1) then takes the character
        // as text.
        while (m_pos < m_src.size()) {
            const QChar c = m_src[m_pos];
            switch (c.unicode()) {
            case '\\':
                backslash();
                break;
            case '`':
                codeSpan();
                break;
            case '*':
            case '_':
            case '~':
                delimiterRun();
                break;
            case '[':
                openBracket(false, 1);
                break;
            case '!':
                // An exclamation mark matters only right before a bracket, where both characters
                // form one opener.
                if (m_pos + 1 < m_src.size() && m_src[m_pos + 1] == QLatin1Char('['))
                    openBracket(true, 2);
                else
                    literal(1);
                break;
            case ']':
                closeBracket();
                break;
            case '<':
                if (!autolink())
                    literal(1);
                break;
            case '&':
                if (!entity())
                    literal(1);
                break;
            default:
                literal(1);
            }
        }
        // Text after the last construct is still pending and would be missing from the result
        // without this.
        flush();
        processEmphasis(0);

        MarkdownInline::Result result;
        for (const Node& node : m_nodes) {
            // The offset is read before the node's text is added. For "a `b` c" the text becomes
            // "a b c" and the span starts at 2 with length 1.
            if (node.code)
                result.codeSpans.append({result.text.size(), node.text.size()});
            result.text += node.text;
        }
        return result;
    }

private:
    void literal(qsizetype length)
    {
        m_pending += m_src.mid(m_pos, length);
        m_pos += length;
    }

    void flush()
    {
        if (!m_pending.isEmpty()) {
            m_nodes.push_back({m_pending, false});
            m_pending.clear();
        }
    }

    size_t addNode(const QString& text, bool code = false)
    {
        // Pending text goes first, which keeps the nodes in source order. The returned index stays
        // valid because nodes are only ever appended.
        flush();
        m_nodes.push_back({text, code});
        return m_nodes.size() - 1;
    }

    qsizetype runLength(qsizetype from, QChar ch) const
    {
        qsizetype end = from;
        while (end < m_src.size() && m_src[end] == ch)
            ++end;
        return end - from;
    }

    void backslash()
    {
        // The escaped character goes straight to the pending text, so an escaped star never
        // becomes a delimiter.
        if (m_pos + 1 < m_src.size() && isAsciiPunctuation(m_src[m_pos + 1])) {
            m_pending += m_src[m_pos + 1];
            m_pos += 2;
        } else if (m_pos + 1 < m_src.size() && m_src[m_pos + 1] == QLatin1Char('\n')) {
            // A hard line break: the break stays, the backslash goes.
            m_pending += QLatin1Char('\n');
            m_pos += 2;
        } else {
            literal(1);
        }
    }

    void codeSpan()
    {
        const qsizetype length = runLength(m_pos, QLatin1Char('`'));
        const qsizetype contentStart = m_pos + length;
        qsizetype scan = contentStart;
        while (scan < m_src.size()) {
            if (m_src[scan] != QLatin1Char('`')) {
                ++scan;
                continue;
            }
            const qsizetype closing = runLength(scan, QLatin1Char('`'));
            // Only a run of the same length closes the span; others are part of the content. In
            // "``a`b``" the single backtick is skipped and the content is "a`b".
            if (closing == length) {
                QString content = m_src.mid(contentStart, scan - contentStart);
                // The pair is replaced first, so that it gives one space and not two.
                content.replace(QLatin1String("\r\n"), QLatin1String(" "));
                content.replace(QLatin1Char('\r'), QLatin1Char(' '));
                content.replace(QLatin1Char('\n'), QLatin1Char(' '));
                // One space is taken from each end, which lets a span begin or end with a
                // backtick: "`` `a` ``" shows "`a`". Content made only of spaces is kept whole.
                const bool allSpaces = content.count(QLatin1Char(' ')) == content.size();
                if (content.size() >= 2 && content.startsWith(QLatin1Char(' ')) && content.endsWith(QLatin1Char(' '))
                    && !allSpaces)
                    content = content.mid(1, content.size() - 2);
                addNode(content, true);
                m_pos = scan + closing;
                return;
            }
            scan += closing;
        }
        // No closing run of the same length: the backticks are text.
        literal(length);
    }

    void delimiterRun()
    {
        const QChar ch = m_src[m_pos];
        const qsizetype length = runLength(m_pos, ch);
        // The start and the end of the text count as line breaks, and so as whitespace.
        const QChar before = m_pos > 0 ? m_src[m_pos - 1] : QChar(QLatin1Char('\n'));
        const QChar after = m_pos + length < m_src.size() ? m_src[m_pos + length] : QChar(QLatin1Char('\n'));

        // In "a *b*" the first star follows a space and precedes a letter, so it can only open;
        // the second follows a letter and ends the text, so it can only close.
        const bool leftFlanking =
            !after.isSpace() && (!isPunctuation(after) || before.isSpace() || isPunctuation(before));
        const bool rightFlanking =
            !before.isSpace() && (!isPunctuation(before) || after.isSpace() || isPunctuation(after));
        bool canOpen = leftFlanking;
        bool canClose = rightFlanking;
        // Underscores within a word do nothing: in "snake_case" the run touches letters on both
        // sides, so it can neither open nor close and stays as text.
        if (ch == QLatin1Char('_')) {
            canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
            canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
        }
        // Strikethrough takes one or two tildes; longer runs are text.
        if ((ch == QLatin1Char('~') && length > 2) || (!canOpen && !canClose)) {
            literal(length);
            return;
        }
        // The run gets its own node, so that matched markers can be cut off without touching the
        // text around them.
        const size_t node = addNode(m_src.mid(m_pos, length));
        m_delimiters.push_back({node, ch, int(length), int(length), canOpen, canClose, false});
        m_pos += length;
    }

    void openBracket(bool image, qsizetype length)
    {
        const size_t node = addNode(m_src.mid(m_pos, length));
        // The present number of delimiters is the index the next one will get, which is the first
        // inside these brackets.
        m_brackets.push_back({node, image, true, m_delimiters.size()});
        m_pos += length;
    }

    void closeBracket()
    {
        if (m_brackets.empty()) {
            literal(1);
            return;
        }
        // Copied before the pop, which would leave a reference dangling. The opener goes even when
        // no link follows, and its bracket then stays in its node as text.
        const Bracket opener = m_brackets.back();
        m_brackets.pop_back();
        const qsizetype end = opener.active ? inlineLinkEnd(m_pos + 1) : -1;
        if (end < 0) {
            literal(1);
            return;
        }
        // A link or an image: only its text stays.
        flush();
        // Settling the inner delimiters now keeps a marker inside the link from pairing with one
        // outside it.
        processEmphasis(opener.delimiterBottom);
        // Empties the opening "[" or "![". The closing bracket was never added and the destination
        // is skipped, so "[a](b)" leaves "a".
        m_nodes[opener.node].text.clear();
        m_pos = end;
        // Links do not nest: the brackets around this one are text now.
        if (!opener.image)
            for (Bracket& bracket : m_brackets)
                if (!bracket.image)
                    bracket.active = false;
    }

    qsizetype skipWhitespace(qsizetype from) const
    {
        while (from < m_src.size() && (m_src[from] == QLatin1Char(' ') || m_src[from] == QLatin1Char('\t')
                                       || m_src[from] == QLatin1Char('\n') || m_src[from] == QLatin1Char('\r')))
            ++from;
        return from;
    }

    // Where "(destination "title")" that starts at `from` ends, or -1 when
    // no inline link destination starts there.
    qsizetype inlineLinkEnd(qsizetype from) const
    {
        const qsizetype n = m_src.size();
        if (from >= n || m_src[from] != QLatin1Char('('))
            return -1;
        qsizetype p = skipWhitespace(from + 1);
        // A destination in angle brackets may hold spaces, but no line feed and no unescaped "<".
        if (p < n && m_src[p] == QLatin1Char('<')) {
            ++p;
            while (p < n && m_src[p] != QLatin1Char('>')) {
                if (m_src[p] == QLatin1Char('\n') || m_src[p] == QLatin1Char('<'))
                    return -1;
                // A backslash takes the next character with it, so an escaped ">" does not end the
                // destination.
                p += (m_src[p] == QLatin1Char('\\') && p + 1 < n) ? 2 : 1;
            }
            if (p >= n)
                return -1;
            ++p;
        } else {
            // Parentheses in a bare destination must balance. In "(a(b)c)" the inner pair raises
            // the depth to 1 and back to 0, and the last one, met at depth 0, ends the
            // destination.
            int depth = 0;
            while (p < n) {
                const QChar c = m_src[p];
                if (c == QLatin1Char('\\') && p + 1 < n && isAsciiPunctuation(m_src[p + 1])) {
                    p += 2;
                    continue;
                }
                if (c.isSpace() || c.unicode() < 0x20)
                    break;
                if (c == QLatin1Char('(')) {
                    ++depth;
                } else if (c == QLatin1Char(')')) {
                    if (depth == 0)
                        break;
                    --depth;
                }
                ++p;
            }
            // A space or the end of the text came while a parenthesis was still open, so this is
            // no link.
            if (depth != 0)
                return -1;
        }
        qsizetype q = skipWhitespace(p);
        // A title needs whitespace between it and the destination, which q > p checks.
        if (q > p && q < n
            && (m_src[q] == QLatin1Char('"') || m_src[q] == QLatin1Char('\'') || m_src[q] == QLatin1Char('('))) {
            // A title ends with the quote it began with, or with ")" when it began with "(".
            const QChar close = m_src[q] == QLatin1Char('(') ? QChar(QLatin1Char(')')) : m_src[q];
            ++q;
            while (q < n && m_src[q] != close) {
                if (close == QLatin1Char(')') && m_src[q] == QLatin1Char('('))
                    return -1;
                q += (m_src[q] == QLatin1Char('\\') && q + 1 < n) ? 2 : 1;
            }
            if (q >= n)
                return -1;
            q = skipWhitespace(q + 1);
        }
        // The result is the position just after the closing parenthesis. An empty destination
        // passes as well, so "[a]()" is a link.
        return (q < n && m_src[q] == QLatin1Char(')')) ? q + 1 : -1;
    }

    bool autolink()
    {
        static const QRegularExpression uri(QStringLiteral("<([A-Za-z][A-Za-z0-9+.\\-]{1,31}:[^<>\\x00-\\x20]*)>"));
        static const QRegularExpression email(
            QStringLiteral("<([a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
                           "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*)>"));
        // Neither form holds a '<' or '>' before its closing '>': the
        // search for that '>' stops at the first bracket, so a text full of
        // brackets is read once.
        qsizetype close = m_pos + 1;
        const qsizetype limit = std::min(m_src.size(), m_pos + longestAutolink);
        while (close < limit && m_src[close] != QLatin1Char('<') && m_src[close] != QLatin1Char('>'))
            ++close;
        if (close >= limit || m_src[close] != QLatin1Char('>'))
            return false;
        for (const QRegularExpression* pattern : {&uri, &email}) {
            // The length runs from the "<" up to and including the ">" found above.
            const QRegularExpressionMatch match = matchHere(*pattern, close + 1 - m_pos);
            if (match.hasMatch()) {
                // Added as pending text, so underscores or stars in an address are not read as
                // emphasis.
                m_pending += match.captured(1);
                // Offsets in the match count from m_pos, where the matched view begins, so the end
                // is added and not assigned.
                m_pos += match.capturedEnd();
                return true;
            }
        }
        return false;
    }

    // An address in angle brackets longer than this is shown as written.
    static constexpr qsizetype longestAutolink = 4096;
    // "&" and a name of up to 32 letters, or a number of up to 7 digits, and ";".
    static constexpr qsizetype longestEntity = 40;

    // A match that starts here, against no more of the text than the
    // construct can span: the engine checks all of its subject on every call,
    // so matching against the whole text at every '<' or '&' made a text
    // full of them quadratic. A pair of surrogates is never cut in two.
    QRegularExpressionMatch matchHere(const QRegularExpression& pattern, qsizetype longest) const
    {
        qsizetype length = std::min(longest, m_src.size() - m_pos);
        if (m_pos + length < m_src.size() && length > 0 && m_src[m_pos + length - 1].isHighSurrogate())
            --length;
        // The anchor option demands a match at the very start of the view, so one further on is
        // not taken.
        return pattern.match(QStringView(m_src).mid(m_pos, length), 0, QRegularExpression::NormalMatch,
                             QRegularExpression::AnchorAtOffsetMatchOption);
    }

    bool entity()
    {
        static const QRegularExpression pattern(
            QStringLiteral("&(?:#[xX]([0-9a-fA-F]{1,6})|#([0-9]{1,7})|([A-Za-z][A-Za-z0-9]{1,31}));"));
        const QRegularExpressionMatch match = matchHere(pattern, longestEntity);
        if (!match.hasMatch())
            return false;
        QString decoded;
        if (match.capturedLength(3) > 0) {
            decoded = namedEntities().value(match.captured(3));
            // For an unknown name the caller writes the "&" alone and reads on after it.
            if (decoded.isEmpty())
                return false;
        } else {
            const bool hex = match.capturedLength(1) > 0;
            bool ok = false;
            uint code = (hex ? match.captured(1) : match.captured(2)).toUInt(&ok, hex ? 16 : 10);
            // Zero, surrogates and values beyond the Unicode range become the replacement
            // character U+FFFD, so "&#0;" still gives one character.
            if (!ok || code == 0 || code > 0x10FFFF || QChar::isSurrogate(code))
                code = 0xFFFD;
            // The conversion from UCS-4 makes a surrogate pair for code points above 0xFFFF, which
            // one QChar could not hold.
            decoded = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        }
        // A decoded star is plain text: "&#42;a&#42;" shows as "*a*" and gives no emphasis.
        m_pending += decoded;
        m_pos += match.capturedEnd();
        return true;
    }

    // CommonMark's "process emphasis" over the delimiters from `bottom` on.
    // Emphasis is not shown, so a match only takes its markers away.
    void processEmphasis(size_t bottom)
    {
        // Remembers, for each kind of closer, the index below which a search has already failed,
        // so that later closers of that kind do not walk the same delimiters again.
        QHash<int, size_t> openersBottom;
        size_t current = bottom;
        while (current < m_delimiters.size()) {
            Delimiter& closer = m_delimiters[current];
            if (closer.removed || !closer.canClose) {
                ++current;
                continue;
            }
            // The remainder and the flag together give 0 to 5, below the factor 8, so keys of
            // different characters never meet. A closing "**" that cannot open gives 42 * 8 + 2 *
            // 2 + 0 = 340.
            const int key = closer.ch.unicode() * 8 + (closer.original % 3) * 2 + (closer.canOpen ? 1 : 0);
            const size_t lowest = std::max(bottom, openersBottom.value(key, bottom));
            std::optional<size_t> found;
            // Walks back from the delimiter just before the closer to `lowest`, nearest first. The
            // decrement happens after the comparison, so the unsigned index is never used below
            // zero.
            for (size_t o = current; o-- > lowest;) {
                const Delimiter& opener = m_delimiters[o];
                if (opener.removed || opener.ch != closer.ch || !opener.canOpen)
                    continue;
                if (closer.ch == QLatin1Char('~')) {
                    // Tildes pair only with a run of equal length, so "~~" is not closed by "~".
                    if (opener.count != closer.count)
                        continue;
                } else if ((opener.canClose || closer.canOpen) && (opener.original + closer.original) % 3 == 0
                           && !(opener.original % 3 == 0 && closer.original % 3 == 0)) {
                    // In "*a**b*" the middle run can both open and close, and 1 + 2 = 3, so it
                    // pairs with neither star. The outer two pair and "a**b" remains.
                    continue; // the rule of three
                }
                found = o;
                break;
            }
            if (!found) {
                // Stores the closer's own index and not the next, because this run may itself be
                // the opener for a later one.
                openersBottom.insert(key, current);
                if (!closer.canOpen)
                    closer.removed = true;
                ++current;
                continue;
            }
            Delimiter& opener = m_delimiters[*found];
            // Two markers go at once when both runs have them. For "***a**" two are taken from
            // each side, and "*a" remains.
            const int use = closer.ch == QLatin1Char('~') ? closer.count
                                                          : (opener.count >= 2 && closer.count >= 2 ? 2 : 1);
            opener.count -= use;
            closer.count -= use;
            m_nodes[opener.node].text.chop(use);
            m_nodes[closer.node].text.chop(use);
            // Delimiters between the matched pair can no longer match, as emphasis must not
            // overlap. Their text stays visible.
            for (size_t between = *found + 1; between < current; ++between)
                m_delimiters[between].removed = true;
            if (opener.count == 0)
                opener.removed = true;
            // A closer with markers left stays current and looks for a further opener. Each match
            // lowers its count, so this ends.
            if (closer.count == 0) {
                closer.removed = true;
                ++current;
            }
        }
        // What is still unmatched is retired here, so a later call with a lower bottom cannot pair
        // it with a delimiter outside the link. The markers stay in the text.
        for (size_t i = bottom; i < m_delimiters.size(); ++i)
            m_delimiters[i].removed = true;
    }

    const QString& m_src;
    qsizetype m_pos = 0;
    QString m_pending;
    std::vector<Node> m_nodes;
    std::vector<Delimiter> m_delimiters;
    std::vector<Bracket> m_brackets;
};

} // namespace

MarkdownInline::Result MarkdownInline::parse(const QString& markdown)
{
    // The parser lives only for this expression, within the lifetime of the string it refers to.
    return Parser(markdown).run();
}

} // namespace quorvane

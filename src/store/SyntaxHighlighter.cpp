/*
 * Splits source text into tokens for colouring, using one table of lexical rules per language.
 * highlight() settles on a language name, finds its rules and runs a Scanner, which walks the text
 * once from left to right, either as code or as markup. Each step claims a stretch, hands it to
 * the TokenSink and goes on right behind it, so the tokens cover the text in order without gaps or
 * overlaps. There is no parsing: nesting is not followed, and an unclosed comment runs to the end
 * of the text. The rule table is built once and shared by all highlighters.
 */
#include "store/SyntaxHighlighter.h"

#include "store/CodeDetector.h"

#include <QSet>

#include <map>

namespace quorvane {

namespace {

struct StringRule {
    QString open;
    QString close;
    bool multiline = false; // otherwise an unclosed string ends with its line
    bool escapes = true;    // a backslash takes the next character along
};

} // namespace

// The table below fills these fields by position and mostly leaves `numbers` at its default, so
// moving a field or inserting one changes what the later values mean.
struct SyntaxHighlighter::Rules {
    QSet<QString> keywords;
    bool keywordsIgnoreCase = false;
    QStringList lineComments;
    bool hashCommentsAtWordStart = false; // shell and YAML: "$#" and "a#b" are no comments
    QList<std::pair<QString, QString>> blockComments;
    QList<StringRule> strings; // longest opener first
    bool charLiterals = false;   // 'x' and '\n' are strings; a lone apostrophe ('a lifetime) is not
    bool markup = false;         // tags, attributes and <!-- --> comments
    bool numbers = true;
};

namespace {

using Rules = SyntaxHighlighter::Rules;
using Kind = SyntaxToken::Kind;

// The compiler joins the pieces of a long list with nothing between them, so each piece but the
// last must end in a space. Without it "export" and "readonly" would become the one word
// "exportreadonly".
QSet<QString> words(const char* list)
{
    QSet<QString> set;
    for (const QString& word : QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        set.insert(word);
    return set;
}

const QString kDq = QStringLiteral("\"");
const QString kSq = QStringLiteral("'");

// Built on the first call and not changed afterwards. The highlighters keep pointers to the
// entries, which stay valid because the map is static and is not modified.
const std::map<QString, Rules>& allRules()
{
    static const std::map<QString, Rules> rules = [] {
        const QList<std::pair<QString, QString>> cBlock{{QStringLiteral("/*"), QStringLiteral("*/")}};
        const QStringList slashes{QStringLiteral("//")};
        const QStringList hash{QStringLiteral("#")};
        std::map<QString, Rules> r;

        Rules plain;
        // With no keywords, comments, strings or numbers, every stretch is plain and the sink
        // merges them, so a text that is not empty comes out as a single token.
        plain.numbers = false;
        r[QStringLiteral("plaintext")] = plain;
        // Both kinds of quotes may span lines, but only in double quotes does a backslash escape:
        // '\' is a complete string here.
        r[QStringLiteral("bash")] = Rules{
            words("if then else elif fi for while until do done case esac in function return local export "
                  "readonly declare select break continue exit source alias unset shift set trap eval exec"),
            false, hash, true, {}, {{kDq, kDq, true}, {kSq, kSq, true, false}}, false, false};
        r[QStringLiteral("http")] = Rules{
            words("GET POST PUT PATCH DELETE HEAD OPTIONS CONNECT TRACE HTTP"),
            false, {}, false, {}, {{kDq, kDq}}, false, false};
        // The triple quotes must come before the single ones, since string() takes the first
        // opener that matches. In the other order """a""" would be read as "", then "a", then "".
        r[QStringLiteral("python")] = Rules{
            words("False None True and as assert async await break class continue def del elif else except "
                  "finally for from global if import in is lambda nonlocal not or pass raise return try while "
                  "with yield match case self"),
            false, hash, false, {},
            {{QStringLiteral("\"\"\""), QStringLiteral("\"\"\""), true}, {QStringLiteral("'''"), QStringLiteral("'''"), true},
             {kDq, kDq}, {kSq, kSq}},
            false, false};
        r[QStringLiteral("javascript")] = Rules{
            words("async await break case catch class const continue debugger default delete do else export "
                  "extends false finally for from function if import in instanceof let new null of return static "
                  "super switch this throw true try typeof undefined var void while with yield interface type enum "
                  "implements private public protected readonly"),
            false, slashes, false, cBlock,
            {{kDq, kDq}, {kSq, kSq}, {QStringLiteral("`"), QStringLiteral("`"), true}}, false, false};
        r[QStringLiteral("ruby")] = Rules{
            words("BEGIN END alias and begin break case class def defined? do else elsif end ensure false for "
                  "if in module next nil not or redo rescue retry return self super then true undef unless until "
                  "when while yield require attr_accessor attr_reader private protected public"),
            false, hash, false, {}, {{kDq, kDq}, {kSq, kSq}}, false, false};
        r[QStringLiteral("swift")] = Rules{
            words("actor any as associatedtype async await break case catch class continue default defer deinit "
                  "do else enum extension fallthrough false fileprivate final for func guard if import in init "
                  "inout internal is let lazy mutating nil open operator override private protocol public repeat "
                  "rethrows return self Self some static struct subscript super switch throw throws true try "
                  "typealias var weak where while"),
            false, slashes, false, cBlock,
            {{QStringLiteral("\"\"\""), QStringLiteral("\"\"\""), true}, {kDq, kDq}}, false, false};
        // Case is ignored by lowering the scanned word, not the list, so the keywords must be
        // written in lower case: SELECT is looked up as "select".
        r[QStringLiteral("sql")] = Rules{
            words("select from where and or not insert into values update set delete create table drop alter "
                  "index view join inner left right outer full on as group by order having limit offset union "
                  "all distinct null is in like between exists case when then else end primary key foreign "
                  "references default unique check asc desc count sum avg min max with returning"),
            true, {QStringLiteral("--")}, false, cBlock, {{kSq, kSq}, {kDq, kDq}}, false, false};
        // A backtick string spans lines and has no escapes, so a backslash just before the closing
        // backtick does not keep it open.
        r[QStringLiteral("go")] = Rules{
            words("break case chan const continue default defer else fallthrough for func go goto if import "
                  "interface map package range return select struct switch type var nil true false iota"),
            false, slashes, false, cBlock,
            {{kDq, kDq}, {QStringLiteral("`"), QStringLiteral("`"), true, false}}, true, false};
        // The apostrophe is not listed as a string opener, because a lifetime such as 'a would
        // then colour the rest of its line. Character literals are recognized by their shape
        // instead.
        r[QStringLiteral("rust")] = Rules{
            words("as async await break const continue crate dyn else enum extern false fn for if impl in let "
                  "loop match mod move mut pub ref return self Self static struct super trait true type unsafe "
                  "use where while"),
            false, slashes, false, cBlock, {{kDq, kDq, true}}, true, false};
        r[QStringLiteral("json")] = Rules{words("true false null"), false, {}, false, {}, {{kDq, kDq}}, false, false};
        // Without escapes, the doubled quote in 'it''s' simply ends one string and opens the next,
        // and both are coloured alike.
        r[QStringLiteral("yaml")] = Rules{
            words("true false null yes no on off True False Null Yes No"),
            false, hash, true, {}, {{kDq, kDq}, {kSq, kSq, false, false}}, false, false};
        Rules markup;
        markup.markup = true;
        r[QStringLiteral("html")] = markup;
        r[QStringLiteral("xml")] = markup;
        return r;
    }();
    return rules;
}

// Combining marks count, so a letter followed by a separate accent does not break its word in two.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

// Builds the token list, merging neighbouring plain stretches.
class TokenSink {
public:
    // Empty stretches are dropped here, so callers need not check for them. Only plain neighbours
    // are merged; two strings or comments that touch remain separate tokens.
    void add(qsizetype start, qsizetype length, Kind kind)
    {
        if (length <= 0)
            return;
        if (kind == Kind::plain && !m_tokens.isEmpty() && m_tokens.last().kind == Kind::plain
            && m_tokens.last().start + m_tokens.last().length == start) {
            m_tokens.last().length += length;
            return;
        }
        m_tokens.append({start, length, kind});
    }
    QList<SyntaxToken> take() { return std::move(m_tokens); }

private:
    QList<SyntaxToken> m_tokens;
};

// Holds references to the text and the rules, so both must outlive it. It is meant for one run(),
// which moves the tokens out of the sink.
class Scanner {
public:
    Scanner(const QString& text, const Rules& rules) : m_text(text), m_rules(rules) {}

    QList<SyntaxToken> run()
    {
        if (m_rules.markup)
            scanMarkup();
        else
            scanCode();
        return m_sink.take();
    }

private:
    bool at(qsizetype pos, const QString& s) const { return QStringView(m_text).mid(pos).startsWith(s); }

    // Stops before the line break, so the break is not part of a line comment and is scanned as
    // plain text.
    qsizetype lineEnd(qsizetype pos) const
    {
        while (pos < m_text.size() && m_text.at(pos) != QLatin1Char('\n') && m_text.at(pos) != QLatin1Char('\r'))
            ++pos;
        return pos;
    }

    // The end of a string that opened at `pos` (past its closing delimiter).
    qsizetype stringEnd(qsizetype pos, const StringRule& rule) const
    {
        // Starts behind the opener, which would otherwise be taken for the closer where the two
        // are the same.
        qsizetype i = pos + rule.open.size();
        while (i < m_text.size()) {
            const QChar c = m_text.at(i);
            if (rule.escapes && c == QLatin1Char('\\')) {
                // In "a\"b" the backslash at 2 moves on to 4, past the inner quote, and the string
                // ends at 6. If the backslash is the last character, this steps beyond the text,
                // and the return after the loop gives the text's size instead.
                i += 2;
                continue;
            }
            // An unclosed string ends before the line break, so a stray quote colours no more than
            // its own line. A break right after a backslash has been skipped above and does not
            // end the string.
            if (!rule.multiline && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
                return i;
            if (at(i, rule.close))
                return i + rule.close.size();
            ++i;
        }
        return m_text.size();
    }

    // 'x' or an escape such as '\n' or '\u{1F600}' on one line.
    qsizetype charLiteralEnd(qsizetype pos) const
    {
        if (pos + 2 < m_text.size() && m_text.at(pos + 1) != QLatin1Char('\\') && m_text.at(pos + 2) == QLatin1Char('\''))
            return pos + 3;
        if (pos + 1 < m_text.size() && m_text.at(pos + 1) == QLatin1Char('\\')) {
            for (qsizetype i = pos + 3; i < m_text.size() && i < pos + 14; ++i) {
                if (m_text.at(i) == QLatin1Char('\''))
                    return i + 1;
                if (m_text.at(i) == QLatin1Char('\n'))
                    break;
            }
        }
        return -1;
    }

    bool startsHashComment(qsizetype pos) const
    {
        if (m_text.at(pos) != QLatin1Char('#') || !m_rules.lineComments.contains(QStringLiteral("#")))
            return false;
        // With the flag set, "a #b" holds a comment and "a#b" does not. Without it, any # that is
        // reached begins one; those inside strings are not reached, as strings are consumed whole.
        return !m_rules.hashCommentsAtWordStart || pos == 0 || m_text.at(pos - 1).isSpace();
    }

    // The order of the tests matters: comments and strings are claimed first, so that words and
    // digits inside them are not coloured on their own. Both helpers return `pos` itself for no
    // match, hence the test for an end beyond it. Each branch advances by at least one character,
    // which is what ends the loop.
    void scanCode()
    {
        qsizetype pos = 0;
        while (pos < m_text.size()) {
            if (const qsizetype end = comment(pos); end > pos) {
                m_sink.add(pos, end - pos, Kind::comment);
                pos = end;
                continue;
            }
            if (const qsizetype end = string(pos); end > pos) {
                m_sink.add(pos, end - pos, Kind::string);
                pos = end;
                continue;
            }
            const QChar c = m_text.at(pos);
            const bool wordStart = pos == 0 || !isWordChar(m_text.at(pos - 1));
            if (m_rules.numbers && c.isDigit() && wordStart) {
                qsizetype end = pos + 1;
                // Letters, underscores and dots belong to the number, so 0xFF, 1_000 and 3.14 are
                // one token each. A sign does not: 1e-5 gives the number 1e, a plain minus and the
                // number 5.
                while (end < m_text.size() && (isWordChar(m_text.at(end)) || m_text.at(end) == QLatin1Char('.')))
                    ++end;
                m_sink.add(pos, end - pos, Kind::number);
                pos = end;
                continue;
            }
            if (isWordChar(c)) {
                qsizetype end = pos + 1;
                while (end < m_text.size() && isWordChar(m_text.at(end)))
                    ++end;
                // The whole word is looked up, so "format" is not coloured for the "for" in it.
                const QString word = m_text.mid(pos, end - pos);
                const bool keyword = m_rules.keywords.contains(m_rules.keywordsIgnoreCase ? word.toLower() : word);
                m_sink.add(pos, end - pos, keyword ? Kind::keyword : Kind::plain);
                pos = end;
                continue;
            }
            m_sink.add(pos, 1, Kind::plain);
            ++pos;
        }
    }

    // The end of a comment that begins at `pos`, or `pos` when none does.
    qsizetype comment(qsizetype pos) const
    {
        for (const auto& [open, close] : m_rules.blockComments) {
            if (!at(pos, open))
                continue;
            const qsizetype closeAt = m_text.indexOf(close, pos + open.size());
            return closeAt < 0 ? m_text.size() : closeAt + close.size();
        }
        for (const QString& prefix : m_rules.lineComments) {
            // "#" goes through its own test, because some languages accept it only at the start of
            // a word.
            if (prefix == QLatin1String("#") ? startsHashComment(pos) : at(pos, prefix))
                return lineEnd(pos);
        }
        return pos;
    }

    qsizetype string(qsizetype pos) const
    {
        for (const StringRule& rule : m_rules.strings)
            if (at(pos, rule.open))
                return stringEnd(pos, rule);
        // charLiteralEnd() gives -1 when there is no literal; qMax turns that into `pos`, the sign
        // for no match. The apostrophe of a lifetime then ends up as plain text.
        if (m_rules.charLiterals && m_text.at(pos) == QLatin1Char('\''))
            return qMax(pos, charLiteralEnd(pos));
        return pos;
    }

    void scanMarkup()
    {
        static const QString commentOpen = QStringLiteral("<!--");
        static const QString commentClose = QStringLiteral("-->");
        qsizetype pos = 0;
        while (pos < m_text.size()) {
            // Must be tested before the tag: tag() would accept "<!" as a start and stop at the
            // first ">", which in "<!-- a > b -->" lies inside the comment.
            if (at(pos, commentOpen)) {
                const qsizetype closeAt = m_text.indexOf(commentClose, pos + commentOpen.size());
                const qsizetype end = closeAt < 0 ? m_text.size() : closeAt + commentClose.size();
                m_sink.add(pos, end - pos, Kind::comment);
                pos = end;
                continue;
            }
            // Any "<" but one at the very end is treated as a tag. In "a < b" the name is empty
            // and is dropped by the sink, so the stretch stays plain.
            if (m_text.at(pos) == QLatin1Char('<') && pos + 1 < m_text.size()) {
                pos = tag(pos);
                continue;
            }
            m_sink.add(pos, 1, Kind::plain);
            ++pos;
        }
    }

    // A tag from its "<": the name as a keyword, quoted attribute values as
    // strings. Returns the position after it.
    qsizetype tag(qsizetype pos)
    {
        // For <a href="x"> this gives "<" plain, "a" keyword, ' href=' plain, '"x"' string and ">"
        // plain. Quotes matter only here, so an apostrophe in the text between tags opens nothing.
        qsizetype i = pos + 1;
        while (i < m_text.size() && QStringLiteral("/?!").contains(m_text.at(i)))
            ++i;
        m_sink.add(pos, i - pos, Kind::plain);
        const qsizetype nameStart = i;
        while (i < m_text.size() && (isWordChar(m_text.at(i)) || QStringLiteral(":-.").contains(m_text.at(i))))
            ++i;
        m_sink.add(nameStart, i - nameStart, Kind::keyword);
        while (i < m_text.size() && m_text.at(i) != QLatin1Char('>')) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                // A quoted value is taken whole, so a ">" inside it does not end the tag. Without
                // a closing quote it runs to the end of the text.
                const qsizetype closeAt = m_text.indexOf(c, i + 1);
                const qsizetype end = closeAt < 0 ? m_text.size() : closeAt + 1;
                m_sink.add(i, end - i, Kind::string);
                i = end;
                continue;
            }
            m_sink.add(i, 1, Kind::plain);
            ++i;
        }
        // The text may end inside the tag, and then there is no ">" to add.
        if (i < m_text.size()) {
            m_sink.add(i, 1, Kind::plain); // ">"
            ++i;
        }
        return i;
    }

    const QString& m_text;
    const Rules& m_rules;
    TokenSink m_sink;
};

} // namespace

SyntaxHighlighter::SyntaxHighlighter()
{
    // The loop variable must remain a reference: the address stored is that of the entry in the
    // static table, and with a copy it would dangle after each round.
    for (const auto& [name, rules] : allRules())
        m_rules.insert(name, &rules);
}

SyntaxHighlighter::~SyntaxHighlighter() = default;

QStringList SyntaxHighlighter::languages() const
{
    QStringList names = m_rules.keys();
    names.sort();
    return names;
}

bool SyntaxHighlighter::knows(const QString& language) const
{
    // Lowered as in highlight(), so both accept "Python" for the table's "python".
    return m_rules.contains(language.toLower());
}

std::optional<QList<SyntaxToken>> SyntaxHighlighter::highlight(const QString& text,
                                                               const std::optional<QString>& language) const
{
    QString name = language ? language->toLower()
                            : CodeDetector::detectLanguage(text, std::nullopt).value_or(QStringLiteral("plaintext"));
    // A name without rules, whether given by the caller or detected, yields no result at all. That
    // differs from the empty list which an empty text gives under a known language.
    const Rules* rules = m_rules.value(name);
    if (!rules)
        return std::nullopt;
    return Scanner(text, *rules).run();
}

} // namespace quorvane

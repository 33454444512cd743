// The highlighter behind the code rows: known languages give tokens that
// cover the text, unknown ones give none.
#include "store/CodeDetector.h"
#include "store/SyntaxHighlighter.h"

#include <gtest/gtest.h>

using namespace quorvane;
using Kind = SyntaxToken::Kind;

namespace {

// The text as "kind:piece" strings, plain stretches left out.
QStringList marked(const QString& text, const QList<SyntaxToken>& tokens)
{
    // Indexed by the number of the kind, so the order here must follow the enum's; a kind added
    // there needs its name here too.
    static const char* names[] = {"plain", "keyword", "string", "comment", "number"};
    QStringList out;
    for (const SyntaxToken& t : tokens)
        if (t.kind != Kind::plain)
            out << QString::fromLatin1(names[int(t.kind)]) + QLatin1Char(':') + text.mid(t.start, t.length);
    return out;
}

// A null language asks the highlighter to work without one. A failure comes back as the single
// entry "<failed>", which keeps it apart from an empty list: that means the text was read and all
// of it is plain.
QStringList highlighted(const QString& text, const char* language)
{
    const auto tokens = CodeDetector::syntaxHighlighter().highlight(
        text, language ? std::optional<QString>(QString::fromLatin1(language)) : std::nullopt);
    if (!tokens)
        return {QStringLiteral("<failed>")};
    return marked(text, *tokens);
}

} // namespace

TEST(SyntaxHighlighterTest, KnowsEveryLanguageTheDetectorNames)
{
    const SyntaxHighlighter& h = CodeDetector::syntaxHighlighter();
    for (const char* name : {"bash", "http", "python", "javascript", "ruby", "swift", "html", "sql", "go", "rust",
                             "json", "xml", "yaml"})
        EXPECT_TRUE(h.knows(QString::fromLatin1(name))) << name;
    // A capital letter in the name does not make the language unknown.
    EXPECT_TRUE(h.knows(QStringLiteral("Python")));
    EXPECT_FALSE(h.knows(QStringLiteral("cobol")));
}

TEST(SyntaxHighlighterTest, UnknownLanguageFails)
{
    EXPECT_FALSE(CodeDetector::syntaxHighlighter().highlight(QStringLiteral("x"), QStringLiteral("cobol")));
    // This is an optional that holds a null string, not an empty optional: it counts as a language
    // named but not known, so it fails where nullopt would lead to a guess.
    EXPECT_FALSE(CodeDetector::syntaxHighlighter().highlight(QStringLiteral("x"), QString()));
}

TEST(SyntaxHighlighterTest, TokensCoverTheWholeTextInOrder)
{
    // One text with an escaped quote, both comment forms, a number and a letter outside ASCII. The
    // languages below read these marks differently, yet each must account for every character.
    const QString text = QStringLiteral("let s = \"a\\\"b\" // done\n/* x */ 42 caf\u00e9");
    for (const char* language : {"swift", "javascript", "plaintext", "html", "bash"}) {
        SCOPED_TRACE(language);
        const auto tokens = CodeDetector::syntaxHighlighter().highlight(text, QString::fromLatin1(language));
        ASSERT_TRUE(tokens);
        // Where the next token has to start. Equality rules out both gaps and overlaps: after a
        // token at 0 of length 3 the next must start at 3. The end has to meet the text's size, so
        // plain stretches need tokens too.
        qsizetype next = 0;
        for (const SyntaxToken& t : *tokens) {
            EXPECT_EQ(t.start, next);
            EXPECT_GT(t.length, 0);
            next = t.start + t.length;
        }
        EXPECT_EQ(next, text.size());
    }
}

TEST(SyntaxHighlighterTest, LanguagesTheirKeywordsStringsCommentsAndNumbers)
{
    // Many cases hold a mark that must not be taken for what it resembles: the # in bash's $# and
    // in the yaml address starts no comment, the quote in rust's <'a> opens no string, and the 1
    // in javascript's x1 is no number. Others show strings or comments that run across lines, and
    // sql keywords in either case.
    const struct {
        const char* language;
        const char* code;
        // Coloured pieces only, in text order; whatever is not listed must have come out plain.
        // For plaintext the empty list therefore still demands success.
        QStringList expected;
    } cases[] = {
        {"swift", "let s = \"a\\\"b\" // done\nreturn 42",
         {"keyword:let", "string:\"a\\\"b\"", "comment:// done", "keyword:return", "number:42"}},
        {"python", "def f(x):\n    # note\n    return '''doc\nstring'''",
         {"keyword:def", "comment:# note", "keyword:return", "string:'''doc\nstring'''"}},
        {"javascript", "const t = `a\nb`; /* c\nd */ x1 = 0x1F;",
         {"keyword:const", "string:`a\nb`", "comment:/* c\nd */", "number:0x1F"}},
        {"bash", "echo $# # count\nif [ -f \"$f\" ]; then exit 1; fi",
         {"comment:# count", "keyword:if", "string:\"$f\"", "keyword:then", "keyword:exit", "number:1", "keyword:fi"}},
        {"sql", "select name from t -- all\nWHERE id = 'x'",
         {"keyword:select", "keyword:from", "comment:-- all", "keyword:WHERE", "string:'x'"}},
        {"rust", "fn f<'a>(c: char) { let q = '\\n'; let r = 'x'; }",
         {"keyword:fn", "keyword:let", "string:'\\n'", "keyword:let", "string:'x'"}},
        {"go", "package main\nvar s = `raw`", {"keyword:package", "keyword:var", "string:`raw`"}},
        {"json", "{\"a\": [1.5, true, null]}", {"string:\"a\"", "number:1.5", "keyword:true", "keyword:null"}},
        {"yaml", "key: \"v\" # c\nurl: http://x#frag", {"string:\"v\"", "comment:# c"}},
        {"html", "<!-- c --><a href=\"x\">t</a>", {"comment:<!-- c -->", "keyword:a", "string:\"x\"", "keyword:a"}},
        {"xml", "<?xml version='1.0'?><n:x/>", {"keyword:xml", "string:'1.0'", "keyword:n:x"}},
        {"http", "GET /a HTTP/1.1", {"keyword:GET", "keyword:HTTP", "number:1.1"}},
        // An unclosed one-line string stops at its line.
        {"python", "s = 'open\nx = 1", {"string:'open", "number:1"}},
        {"plaintext", "return \"x\" # 1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(highlighted(QString::fromUtf8(c.code), c.language), c.expected);
    }
}

TEST(SyntaxHighlighterTest, WithoutALanguageItGuessesOrReadsPlainText)
{
    // No language is given, yet exit is a keyword here: the first line is enough to take the text
    // for a shell script, and is itself a comment.
    EXPECT_EQ(highlighted(QStringLiteral("#!/bin/sh\nexit 0"), nullptr),
              (QStringList{"comment:#!/bin/sh", "keyword:exit", "number:0"}));
    // Prose with quotes must not be taken for code: the quoted word stays plain, and the call
    // still succeeds.
    EXPECT_EQ(highlighted(QStringLiteral("Hello \"world\""), nullptr), QStringList{});
}

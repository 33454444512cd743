// The code, language and Markdown verdicts a copied text gets, and the
// backticked preview of text copied from a page with inline code.
#include "store/CodeDetector.h"
#include "store/MarkdownDetector.h"
#include "store/RichPreviewBuilder.h"
#include "store/SubstringSet.h"
#include "store/TextLines.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Feeds sample texts to the code, language and Markdown detectors and to the preview builder, and
// compares each verdict with a fixed expectation. The code verdict draws on four inputs: the
// source program's name, the clipboard types, a score of the text and the guessed language. The
// tests keep some of these neutral so that a failure points at one of the others. Line splitting
// and the search for many strings at once are checked separately, with small inputs. The larger
// tests loop over tables and name the current row in the failure trace. Only constants are shared,
// so the tests can run in any order.
const QString kBrowser = QStringLiteral("Firefox");
// Neither type counts as source code and the browser is neither a terminal nor an editor, so a
// verdict reached with these two constants rests on the text alone.
const QStringList kBrowserTypes = {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/html")};

// Decodes as UTF-8, which the table rows with accented letters, Arabic digits or line separators
// depend on.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Turns a table's language column into what detectLanguage returns: nullptr becomes an empty
// optional, which is different from an optional holding an empty string.
std::optional<QString> lang(const char* language)
{
    return language ? std::optional<QString>(QString::fromUtf8(language)) : std::nullopt;
}

// The language is kept apart from the code verdict because a text can be code with no language
// named, as the C, C++ and diff rows are.
struct CodeCase {
    const char* what;
    const char* text;
    const char* language; // nullptr: none
};

// Real snippets copied from a web page: the text alone must carry them.
const CodeCase kCode[] = {
    {"Swift view", "import SwiftUI\n\nstruct ContentView: View {\n    var body: some View {\n        Text(\"Hello\")\n    }\n}", "swift"},
    {"Swift with @objc", "@objc func buttonTapped(_ sender: UIButton) {\n    counter += 1\n}", "swift"},
    {"Python function", "def fib(n):\n    if n < 2:\n        return n\n    return fib(n - 1) + fib(n - 2)", "python"},
    {"Python script", "#!/usr/bin/env python3\nprint('hello')", "python"},
    {"JavaScript arrow", "const add = (a, b) => a + b;\nconsole.log(add(2, 3));", "javascript"},
    {"JavaScript import", "import React from 'react';", "javascript"},
    {"CommonJS", "const fs = require('fs');\nmodule.exports = { read: fs.readFileSync };", "javascript"},
    {"Node script", "#!/usr/bin/env node\nconsole.log(process.argv)", "javascript"},
    {"TypeScript", "export const sum = (xs: number[]): number => xs.reduce((a, b) => a + b, 0);", "javascript"},
    // Java has no grammar of its own here: a class with braces reads as JavaScript.
    {"Java", "public class Main {\n    public static void main(String[] args) {\n        System.out.println(\"Hi\");\n    }\n}", "javascript"},
    {"PHP function", "<?php\nfunction greet($name) {\n    return \"Hello, \" . $name;\n}", "javascript"},
    {"C", "#include <stdio.h>\n\nint main(void) {\n    printf(\"hi\\n\");\n    return 0;\n}", nullptr},
    {"C++", "std::vector<int> v{1, 2, 3};\nfor (auto& x : v) {\n    std::cout << x << '\\n';\n}", nullptr},
    {"Rust", "fn main() {\n    let v = vec![1, 2, 3];\n    println!(\"{:?}\", v);\n}", "rust"},
    {"Rust use", "use std::collections::HashMap;", "rust"},
    {"Go", "package main\n\nimport \"fmt\"\n\nfunc main() {\n\tfmt.Println(\"hello\")\n}", "go"},
    {"Ruby script", "#!/usr/bin/env ruby\nputs \"hello\"", "ruby"},
    {"shell command", "ls -la ~/Downloads", "bash"},
    {"shell prompt", "$ npm install --save react", "bash"},
    {"shell script", "#!/bin/bash\nset -e\necho \"done\"", "bash"},
    {"sudo", "sudo apt install build-essential", "bash"},
    {"git with a colon", "git commit -m \"Fix: typo\"", "bash"},
    {"python3 command", "python3 manage.py runserver", nullptr},
    {"SQL", "SELECT id, name FROM users WHERE active = 1;", "sql"},
    {"HTML page", "<!DOCTYPE html>\n<html><body><p>Hi</p></body></html>", "html"},
    {"HTML fragment", "<div class=\"card\"><span>Hi</span></div>", nullptr},
    {"XML", "<?xml version=\"1.0\"?>\n<note><to>Tove</to></note>", "xml"},
    // Property lines read as YAML.
    {"CSS rule", ".button {\n  color: red;\n  padding: 4px 8px;\n}", "yaml"},
    {"JSON object", "{\"name\": \"Ada\", \"age\": 36}", "json"},
    {"JSON array", "[{\"id\": 1}, {\"id\": 2}]", "json"},
    {"YAML", "name: build\non: push\njobs:\n  test:\n    runs-on: ubuntu-latest", "yaml"},
    {"two settings", "host: example.org\nport: 8080", "yaml"},
    {"HTTP request", "GET /api/users HTTP/1.1\nHost: example.com", "http"},
    {"curl", "curl -X POST https://api.example.com/items -d '{}'", "http"},
    {"HTTP response", "HTTP/1.1 404 Not Found", "http"},
    {"diff", "diff --git a/main.c b/main.c\nindex 83db48f..bf269f4 100644\n--- a/main.c\n+++ b/main.c", nullptr},
};

// Every row must be code, but not by the same route. Rows without a language can only pass by
// their content score, and so can the bash rows, since a bash guess alone does not make code.
// "host: example.org" and "port: 8080" are two key-value lines out of two, worth 3 points, and
// also read as YAML.
TEST(CodeDetectorTest, SnippetsFromABrowserAreCodeInTheirLanguage)
{
    for (const CodeCase& c : kCode) {
        SCOPED_TRACE(c.what);
        const QString text = s(c.text);
        EXPECT_TRUE(CodeDetector::detect(text, kBrowser, kBrowserTypes));
        EXPECT_EQ(CodeDetector::detectLanguage(text, kBrowser), lang(c.language));
    }
    // A bare path scores only one point and is no code by itself.
    EXPECT_FALSE(CodeDetector::detect(QStringLiteral("/usr/local/lib/libfoo.so.1"), kBrowser, kBrowserTypes));
}

// A false verdict needs two things at once: a low content score, and a language guess that is
// either empty or bash. A loosened language rule can therefore break this test even when the score
// is unchanged.
TEST(CodeDetectorTest, ProseIsNotCode)
{
    // The samples carry punctuation and list dashes on purpose. In the first, two parentheses and
    // a semicolon make 3 marks in 90 characters, about 3 percent, below the 1 in 20 that still
    // earns nothing in the score test.
    const char* prose[] = {
        "The meeting (originally planned for Monday) moved to Tuesday; please update your calendar.",
        "Pancakes\n- 2 cups flour\n- 2 eggs\n- 1 cup milk\nWhisk everything together and fry in butter.",
        "Hi Sam,\n\nThanks for the notes (very helpful). Could we talk tomorrow; say around ten?\n\nBest,\nAlex",
        "https://example.com/docs/getting-started?lang=en",
        "https://en.wikipedia.org/wiki/Mercury_(planet)",
        "Hello",
        "We met in Zürich (Switzerland) and ate fondue.",
        "   \n\t ",
    };
    for (const char* text : prose) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(CodeDetector::detect(s(text), kBrowser, kBrowserTypes));
        // Repeated without a program or types, because a copy may come with neither and the
        // verdict must not change.
        EXPECT_FALSE(CodeDetector::detect(s(text), std::nullopt, {}));
    }
}

// A terminal's name settles both answers, code and bash, whatever the text says. An editor's name
// settles only the first, and its language still comes from the text.
TEST(CodeDetectorTest, TerminalsAndEditorsMakeAnyTextCodeByExactName)
{
    // Plain prose that is not code by itself, so a true verdict below can only come from the
    // program's name.
    const QString prose = QStringLiteral("Thanks, see you tomorrow.");
    const struct {
        const char* app;
        bool code;
        const char* language;
    } cases[] = {
        {"Terminal", true, "bash"},       {"iTerm2", true, "bash"},         {"Konsole", true, "bash"},
        {"GNOME Terminal", true, "bash"}, {"Xfce Terminal", true, "bash"},  {"kitty", true, "bash"},
        {"Kitty", true, "bash"},          {"XTerm", true, "bash"},          {"Alacritty", true, "bash"},
        {"Visual Studio Code", true, nullptr}, {"Code", true, nullptr},     {"Kate", true, nullptr},
        {"Xcode", true, nullptr},         {"PyCharm Community Edition", true, nullptr},
        {"IntelliJ IDEA Ultimate", true, nullptr},
        // Compared exactly: another case or a longer name is another program.
        {"konsole", false, nullptr},      {"terminal", false, nullptr},     {"Visual Studio Code ", false, nullptr},
        {"Firefox", false, nullptr},      {"Text Editor", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.app);
        // The type list is left empty so that it cannot be the reason for the verdict.
        EXPECT_EQ(CodeDetector::detect(prose, s(c.app), {}), c.code);
        EXPECT_EQ(CodeDetector::detectLanguage(prose, s(c.app)), lang(c.language));
    }
    // Editors get no language shortcut: their text decides.
    EXPECT_EQ(CodeDetector::detectLanguage(QStringLiteral("SELECT * FROM t"), QStringLiteral("Kate")),
              QStringLiteral("sql"));
    // The same text that is SQL from an editor is bash here: the terminal's name is consulted
    // before the text rules.
    EXPECT_EQ(CodeDetector::detectLanguage(QStringLiteral("SELECT * FROM t"), QStringLiteral("Konsole")),
              QStringLiteral("bash"));
}

// One source code type anywhere in the list is enough, as text/plain beside text/x-python shows.
// Derived types and aliases count too, while an unknown name does not, although it begins with
// text/x- like the real ones.
TEST(CodeDetectorTest, SourceCodeClipboardTypesMakeTextCode)
{
    const QString prose = QStringLiteral("Thanks, see you tomorrow.");
    const struct {
        QStringList types;
        bool code;
    } cases[] = {
        {{QStringLiteral("text/plain"), QStringLiteral("text/x-python")}, true},
        {{QStringLiteral("text/x-c++src")}, true},              // derived from C source
        {{QStringLiteral("application/x-shellscript")}, true},
        {{QStringLiteral("application/x-javascript")}, true},   // an alias
        {{QStringLiteral("text/plain"), QStringLiteral("vscode-editor-data")}, true}, // an editor's own format
        {{QStringLiteral("com.apple.xcode.model")}, true},
        {{QStringLiteral("text/plain"), QStringLiteral("text/html")}, false},
        {{QStringLiteral("application/json"), QStringLiteral("application/geo+json"), QStringLiteral("text/xml")},
         false}, // data, not source code
        {{QStringLiteral("text/x-no-such-language")}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.types.join(QLatin1Char(' ')).toStdString());
        // No program is given and the text is prose, so the types alone decide.
        EXPECT_EQ(CodeDetector::detect(prose, std::nullopt, c.types), c.code);
    }
}

// The rows sit on both sides of each limit. Two key-value lines in five reach half, which is
// rounded down to 2, but two in six do not. One symbol counts only in a text longer than 10
// characters and when its share is above 1 in 20. The last row joins a prompt (3) with key-value
// lines (3) and expects 4, not 6.
TEST(CodeDetectorTest, ContentScoreWeights)
{
    // Ten perceived characters in twenty code units. With the semicolon added that is 1 symbol in
    // 11 characters, which scores. Counted in code units it would be 1 in 21, which does not.
    const QString decomposed = QStringLiteral("e\u0301").repeated(10);
    const struct {
        const char* what;
        QString text;
        int score;
    } cases[] = {
        {"empty", QString(), 0},
        {"blank", QStringLiteral(" \n\t"), 0},
        {"shebang", QStringLiteral("  #!/bin/sh"), 4},
        {"diff", QStringLiteral("diff --git a b"), 3},
        {"unified diff", QStringLiteral("--- a/file"), 3},
        {"request", QStringLiteral("POST /login"), 4},
        {"response", QStringLiteral("HTTP/2 200"), 4},
        {"curl", QStringLiteral("curl example.org"), 4},
        {"JSON", QStringLiteral("[\"a\":"), 4},
        {"bracket without a key", QStringLiteral("[1, 2, 3, 4, 5]"), 1},
        {"XML prolog", QStringLiteral("<?xml version"), 3},
        {"doctype", QStringLiteral("<!DOCTYPE html>"), 3},
        {"element", QStringLiteral("<b>x</b>"), 3},
        {"command word", QStringLiteral("ls -la"), 3},
        {"command word needs its space", QStringLiteral("lsblk"), 0},
        {"prompt", QStringLiteral("$ ls"), 3},
        {"prompt needs its space", QStringLiteral("$HOME"), 0},
        {"shell call", QStringLiteral("bash(echo)"), 3},
        {"keyword needs a bracket", QStringLiteral("return value"), 0},
        {"keyword and bracket", QStringLiteral("return x;"), 2},
        {"path", QStringLiteral("/usr/local/bin"), 1},
        {"path with a space", QStringLiteral("/usr/local/bin/tool --help"), 0},
        {"half key-value lines", QStringLiteral("a: 1\nb: 2\nc\nd\ne"), 3},
        {"under half key-value lines", QStringLiteral("a: 1\nb: 2\nc\nd\ne\nf"), 0},
        {"commented key-value line", QStringLiteral("a: 1\n  # b: 2"), 0},
        {"key-value with an address", QStringLiteral("a: 1\nb: https://x"), 0},
        {"indented half", QStringLiteral("x\n  y\nz"), 2},
        {"tab indented", QStringLiteral("x\n\ty\nz"), 2},
        {"two lines are never indented", QStringLiteral("x\n  y"), 0},
        {"one symbol in 11", QStringLiteral("abcdefghij;"), 1},
        {"one symbol in 10", QStringLiteral("abcdefghi;"), 0},
        {"one symbol in 20", QStringLiteral("abcdefghijklmnopqrs;"), 0},
        // Ten accented letters made of two code points each are ten characters.
        {"perceived characters", decomposed + QStringLiteral(";"), 1},
        {"CR LF is one character", QStringLiteral("abcdefgh\r\nijklmnopq;"), 1},
        {"a bracket with a mark is no bracket", QStringLiteral("abcdefghij{\u0301"), 0},
        {"capped", QStringLiteral("$ a: 1\nb: 2"), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The exact score is compared, not just whether it is enough for code, so changing one
        // weight fails its row here even where the verdict of detect stays the same.
        EXPECT_EQ(CodeDetector::contentScore(c.text), c.score);
    }
}

// The first rule that matches wins, so a text fitting several rules shows their order: curl piped
// into jq is http although it is also a shell command. Moving a rule can change such rows without
// any rule itself being altered.
TEST(CodeDetectorTest, LanguageRulesApplyInOrder)
{
    const struct {
        const char* text;
        const char* language;
    } cases[] = {
        {"OPTIONS * HTTP/1.1", "http"},
        {"curl -s localhost | jq .", "http"},          // before the shell commands
        {"#!/bin/zsh\nls", "bash"},
        {"#!/usr/bin/python\nx = 1", "python"},
        {"#!/usr/bin/perl\nprint 1", nullptr},
        {"import SwiftUI\nlet x = require(y)", "swift"}, // before JavaScript
        {"def f(x): return {x}", nullptr},               // braces: not Python
        {"def main():\n    pass", "python"},
        {"<html lang=\"en\">", "html"},
        {"select * from t", nullptr},                    // keywords are case-sensitive
        {"SELECT 1", nullptr},
        {"[1, 2]", nullptr},
        {"url: http://x\nname: y", nullptr},             // an address is no YAML
        {"a: 1", nullptr},                               // one line is no YAML
        {"$HOME/bin", "bash"},
        {">out.txt", "bash"},
        {"%PATH%", "bash"},
        {"function f() {}", "javascript"},
        {"class A {}", "javascript"},
        {"class A", nullptr},
        {"Hello world", nullptr},
        {"  \n  ls -l  \n", "bash"},                     // trimmed first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Without a program name the terminal shortcut cannot apply, and the text rules are tested
        // alone.
        EXPECT_EQ(CodeDetector::detectLanguage(s(c.text), std::nullopt), lang(c.language));
    }
}

// detect accepts a guessed language as proof of code, except bash. The shell rule matches on as
// little as a leading "%" or "$", which ordinary text may have too.
TEST(CodeDetectorTest, ShellIsTheOneLanguageThatDoesNotMakeTextCode)
{
    // "%" and "$" open a shell line for the language guess but score only
    // with their space.
    EXPECT_EQ(CodeDetector::detectLanguage(QStringLiteral("%d items"), std::nullopt), QStringLiteral("bash"));
    EXPECT_FALSE(CodeDetector::detect(QStringLiteral("%d items"), std::nullopt, {}));
    // SQL scores nothing by content but its language makes it code.
    EXPECT_EQ(CodeDetector::contentScore(QStringLiteral("SELECT a FROM b")), 0);
    EXPECT_TRUE(CodeDetector::detect(QStringLiteral("SELECT a FROM b"), std::nullopt, {}));
}

// Each break character ends a piece by itself, so CR LF yields an empty piece between its two
// halves, unlike the content score, which counts the pair as one character. An empty text still
// gives one empty piece, and a final break gives an empty last one.
TEST(TextLinesTest, EveryBreakSeparatesAndEmptyPiecesCount)
{
    EXPECT_EQ(TextLines::split(QString()), QStringList{QString()});
    EXPECT_EQ(TextLines::split(QStringLiteral("a\r\nb")), (QStringList{"a", "", "b"}));
    // Six different breaks make seven pieces. The literal is cut after \x0b and \x0c because e and
    // f are hexadecimal digits and would otherwise be read as part of the escape.
    EXPECT_EQ(TextLines::split(QStringLiteral("a\u2028b\u2029c\u0085d\x0b" "e\x0c" "f\n")),
              (QStringList{"a", "b", "c", "d", "e", "f", ""}));
    // Trimming stops at the first character that is neither space nor tab, so the final newline
    // protects the space and tab before it.
    EXPECT_EQ(TextLines::trimmedSpacesAndTabs(u" \t a b \t\n"), QStringLiteral("a b \t\n"));
}

// occurring scans the text once and has then looks up single strings in its result, while anyIn
// only tells whether at least one string occurs.
TEST(SubstringSetTest, FindsOverlappingStringsInOnePass)
{
    const SubstringSet set = {"abc", "b", "bcd", "zz", ": "};
    // In "abcd" the strings abc, b and bcd overlap, and finding one must not hide the others. The
    // accented letter and the emoji, which takes two UTF-16 units, must not disturb the matches
    // beside them.
    const SubstringSet::Found found = set.occurring(u"\u00e9xabcd \U0001F600: ");
    EXPECT_TRUE(set.has(found, "abc"));
    EXPECT_TRUE(set.has(found, "b"));
    EXPECT_TRUE(set.has(found, "bcd"));
    EXPECT_FALSE(set.has(found, "zz"));
    EXPECT_TRUE(set.has(found, ": "));
    EXPECT_TRUE(set.anyIn(u"..zz"));
    // The two letters are there but not adjacent, so a half-finished match must be dropped at the
    // space.
    EXPECT_FALSE(set.anyIn(u"z z"));
    EXPECT_FALSE(set.anyIn(u""));
}

// Two different kinds of mark are needed, and repeating one kind adds nothing: three list items
// are still one signal. A fenced block passes alone because its backticks also count as inline
// code. The mathematical digit lies outside the 16-bit range, so digits have to be tested by code
// point, not by single QChar.
TEST(MarkdownDetectorTest, TwoSignalsMakeMarkdown)
{
    const struct {
        const char* text;
        bool markdown;
    } cases[] = {
        {"# Title\n\nSome **bold** text", true},
        {"# Title only", false},
        {"Use `npm` here", false},
        {"```\ncode\n```", true},                        // a fence also holds a backtick
        {"- one\n- two\n- three", false},                // one signal however many items
        {"- one\n- [docs](https://example.org)", true},
        {"1. First\n2. Second with __under__", true},
        {"  * indented item\nsee `x`", true},
        {"\t10. tenth\n[a](b)", true},
        {"#Not a heading\n**bold**", false},
        {"####### seven\n**bold**", false},
        {"text\n###### six\n**bold**", true},
        {"[a\nb](c)\n**x**", false},                     // a link lies on one line
        {"[a\u2028b](c) **x**", false},
        {"[a](b) and **x**", true},
        {"\u0661. \u0623\u0648\u0644\n**x**", true},     // Arabic-Indic digits number a list
        {"\U0001D7CF. one\n**x**", true},                  // and so do mathematical digits
        {"Meeting at 10. Bring snacks; it is 5*3 = 15.", false},
        {"snake_case and __init__ and `x`", true},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MarkdownDetector::detect(s(c.text)), c.markdown);
    }
}

// The segments are read from the HTML, but the backticks are placed in the plain text. That text
// is trimmed for the preview, which is why the leading spaces and the final newline are gone from
// the result.
TEST(RichPreviewTest, InlineCodeIsMarkedWithBackticks)
{
    const auto result = RichPreviewBuilder::build(
        QStringLiteral("  Run npm install then npm start.\n"),
        QStringLiteral("<p>Run <code>npm install</code> then <code class=\"x\">npm start</code>.</p>"));
    EXPECT_EQ(result.richPreview, QStringLiteral("Run `npm install` then `npm start`."));
    EXPECT_EQ(result.inlineCodeSegments, (QStringList{"npm install", "npm start"}));
}

// Entities are decoded before tags are removed. "&lt;div&gt;" thus becomes a tag and vanishes,
// leaving nothing to report, while "a &lt; b" keeps its sign because no closing bracket follows.
TEST(RichPreviewTest, CodeTextsAreDecodedAndStrippedOfTags)
{
    const struct {
        const char* html;
        const char* text; // nullptr: no segment
    } cases[] = {
        {"<code>a &amp;&amp; b</code>", "a && b"},
        {"<code>x&nbsp;=&nbsp;&quot;1&quot;</code>", "x = \"1\""},
        {"<code>it&#39;s</code>", "it's"},
        {"<code>&lt;div&gt;</code>", nullptr},               // escaped markup is removed as well
        {"<code>a &lt; b</code>", "a < b"},
        {"<code><span class=\"k\">let</span> x</code>", "let x"},
        {"<code>line one\nline two</code>", "line one\nline two"},
        {"<code> </code>", " "},                             // not trimmed
        {"<code></code>", nullptr},
        {"<CODE>x</CODE>", nullptr},                         // element names are case-sensitive
        {"<pre>x</pre>", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        // The plain text contains none of the segments, which shows that they are collected from
        // the HTML whether or not they can be marked in the text.
        const auto result = RichPreviewBuilder::build(QStringLiteral("anything"), s(c.html));
        if (c.text)
            EXPECT_EQ(result.inlineCodeSegments, QStringList{s(c.text)});
        else
            EXPECT_FALSE(result.inlineCodeSegments);
    }
}

// The limit counts perceived characters. The text has 201 of them in 400 code units, so a limit of
// 200 code units would end about halfway and never reach the "a".
TEST(RichPreviewTest, SegmentsOutsideTheFirst200CharactersGiveNoPreview)
{
    // 199 accented letters of two code points each, then "ab": the first
    // 200 characters end after the "a".
    const QString plain = QStringLiteral("e\u0301").repeated(199) + QStringLiteral("ab");
    const auto found = RichPreviewBuilder::build(plain, QStringLiteral("<code>a</code>"));
    // Has to be an assertion that ends the test, since the next line dereferences the optional.
    ASSERT_TRUE(found.richPreview);
    // The preview ends with the marked "a": the "b" behind it is character 201 and is cut off.
    EXPECT_TRUE(found.richPreview->endsWith(QStringLiteral("`a`")));

    // This segment needs characters 200 and 201, so it does not fit in the shortened text. There
    // is then no preview at all, but the segment is still reported.
    const auto beyond = RichPreviewBuilder::build(plain, QStringLiteral("<code>ab</code>"));
    EXPECT_FALSE(beyond.richPreview);
    EXPECT_EQ(beyond.inlineCodeSegments, QStringList{QStringLiteral("ab")});
}

// Marking goes by stretches of text, not by segments. Two segments reading "x" both match both
// places, and wrapping once per segment would double the backticks.
TEST(RichPreviewTest, RepeatedAndNestedCodeTextsGetOnePairOfBackticks)
{
    EXPECT_EQ(RichPreviewBuilder::build(QStringLiteral("x and x"),
                                        QStringLiteral("<code>x</code> and <code>x</code>")).richPreview,
              QStringLiteral("`x` and `x`"));
    // The shorter text comes first in the page and also begins the longer one, so marking in page
    // order would split foo.bar.
    const auto nested = RichPreviewBuilder::build(QStringLiteral("call foo.bar, then foo"),
                                                  QStringLiteral("<code>foo</code> <code>foo.bar</code>"));
    EXPECT_EQ(nested.richPreview, QStringLiteral("call `foo.bar`, then `foo`"));
    // The reported list keeps the page's order, even though the longer text takes precedence when
    // marking.
    EXPECT_EQ(nested.inlineCodeSegments, (QStringList{"foo", "foo.bar"}));
}

} // namespace

/*
 * Rates how much a copied text looks like code and names its highlighting language, using prefix,
 * substring and line tests. The verdict adds up three scores, for the source application, the
 * offered clipboard types and the text; when the sum falls short, a recognised language other than
 * bash still decides for code. Scoring and language detection both trim the text and share the
 * small tests at the top, but they keep separate rule lists, so a change to one does not reach the
 * other. Tables and substring sets are built on first use and then kept, and the cache of MIME
 * answers is guarded by a mutex.
 */
#include "store/CodeDetector.h"

#include "store/SubstringSet.h"
#include "store/SyntaxHighlighter.h"
#include "store/TextLines.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QTextBoundaryFinder>

#include <initializer_list>

namespace quorvane {

namespace {

// The comparison is case-sensitive and starts at the very first character, so callers pass trimmed
// text.
bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes)
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// A request line, a response status line or a curl command.
bool looksLikeHttp(const QString& t)
{
    return startsWithAny(t, {"GET ", "POST ", "PUT ", "PATCH ", "DELETE ", "HEAD ", "OPTIONS ", "HTTP/", "curl "});
}

// A JSON object or array: opens with a bracket and has a quoted key.
bool looksLikeJson(const QString& t)
{
    // The closing quote and the colon must touch: {"a":1} passes, while [1, 2] has no key and does
    // not.
    return startsWithAny(t, {"{", "["}) && t.contains(QLatin1String("\":"));
}

struct LineCount {
    int lines = 0;
    int matching = 0;
};

// Runs the test once on each line handed over and counts both totals in one pass, so callers can
// ask for a minimum number of matches as well as a share.
template <typename Test>
LineCount countLines(QStringView text, Test test)
{
    LineCount count;
    TextLines::forEachLine(text, [&](QStringView line) {
        ++count.lines;
        if (test(line))
            ++count.matching;
        return true;
    });
    return count;
}

// "name: value" lines, comment lines left out, making up at least half
// of the text.
bool hasKeyValueLines(const QString& t)
{
    const QLatin1String separator(": ");
    // Any "http" in the text rules it out as a whole, so notes holding web links are not taken for
    // key-value data. Both checks are cheap and spare the line count for texts that cannot pass.
    if (!t.contains(separator) || t.contains(QLatin1String("http")))
        return false;
    const LineCount count = countLines(t, [&](QStringView line) {
        return line.contains(separator) && !TextLines::trimmedSpacesAndTabs(line).startsWith(QLatin1Char('#'));
    });
    // The half is rounded down, so 2 matches in 5 lines are enough. The minimum of 2 keeps a
    // single "Note: buy milk" from passing.
    return count.matching >= 2 && count.matching >= count.lines / 2;
}

bool isIndented(const QString& t)
{
    const LineCount count = countLines(t, [](QStringView line) {
        return line.startsWith(QLatin1String("  ")) || line.startsWith(QLatin1Char('\t'));
    });
    // Rounded down as well: with 3 lines, one indented line is enough. The caller passes trimmed
    // text, so the first line has lost any indent and never counts as a match.
    return count.lines >= 3 && count.matching >= count.lines / 2;
}

bool isSymbol(QChar c)
{
    switch (c.unicode()) {
    case '{': case '}': case '(': case ')': case '[': case ']': case ';':
        return true;
    default:
        return false;
    }
}

// The number of user-perceived characters. Plain ASCII needs no boundary
// analysis: each character stands alone, except a CR LF pair.
int perceivedLength(const QString& t)
{
    bool ascii = true;
    int crlf = 0;
    // Stops at the first character outside ASCII; the CR LF count is then dropped and the boundary
    // finder below takes over.
    for (qsizetype i = 0; i < t.size() && ascii; ++i) {
        ascii = t[i].unicode() < 0x80;
        if (t[i] == QLatin1Char('\n') && i > 0 && t[i - 1] == QLatin1Char('\r'))
            ++crlf;
    }
    // For "a", CR, LF, "b" this gives 4 - 1 = 3.
    if (ascii)
        return int(t.size()) - crlf;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, t);
    int count = 0;
    // The finder starts at position 0 and returns -1 past the end, so each boundary it reaches
    // closes one character. An "e" followed by a combining accent counts once.
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// Brackets and semicolons make up more than 5% of a text of 11 or more
// user-perceived characters.
bool isSymbolDense(const QString& t)
{
    int symbols = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // A bracket carrying a combining mark is another character.
        if (isSymbol(t[i]) && (i + 1 == t.size() || !t[i + 1].isMark()))
            ++symbols;
    }
    // Leaves before the length is worked out, which is the costly part for text outside ASCII.
    if (symbols == 0)
        return false;
    const int characters = perceivedLength(t);
    // The share must be above 5%: one semicolon in 19 characters (5.3%) passes, one in 20 (exactly
    // 5%) does not. The minimum length keeps snippets such as "(a)" from counting as dense.
    return characters >= 11 && double(symbols) / characters > 0.05;
}

// MIME types that name source code. A clipboard owner offering one of these
// (or a type derived from one, such as C++ from C) marks its text as code.
const QStringList& sourceCodeMimeTypes()
{
    static const QStringList types = {
        QStringLiteral("text/x-csrc"),        QStringLiteral("text/x-chdr"),
        QStringLiteral("text/x-c++src"),      QStringLiteral("text/x-c++hdr"),
        QStringLiteral("text/x-objcsrc"),     QStringLiteral("text/x-objc++src"),
        QStringLiteral("text/x-java"),        QStringLiteral("text/x-csharp"),
        QStringLiteral("text/x-kotlin"),      QStringLiteral("text/x-scala"),
        QStringLiteral("text/x-python"),      QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-perl"), QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-php"),  QStringLiteral("application/javascript"),
        QStringLiteral("text/x-go"),          QStringLiteral("text/rust"),
        QStringLiteral("text/x-dart"),        QStringLiteral("text/x-lua"),
        QStringLiteral("text/x-dsrc"),        QStringLiteral("text/x-adasrc"),
        QStringLiteral("text/x-pascal"),      QStringLiteral("text/x-fortran"),
        QStringLiteral("text/x-haskell"),     QStringLiteral("application/sql"),
        QStringLiteral("text/x-makefile"),    QStringLiteral("text/x-cmake"),
    };
    return types;
}

// A type the MIME database does not know is not code. The JSON test has to come before the loop,
// which would otherwise accept JSON through its JavaScript parent.
bool inheritsSourceCode(const QString& type)
{
    static const QMimeDatabase database;
    const QMimeType mime = database.mimeTypeForName(type);
    // JSON is data, though the MIME database derives it from JavaScript.
    if (!mime.isValid() || mime.inherits(QStringLiteral("application/json")))
        return false;
    // A type also inherits itself, so the listed types match directly, along with those derived
    // from them.
    for (const QString& root : sourceCodeMimeTypes())
        if (mime.inherits(root))
            return true;
    return false;
}

// Remembered per type: owners offer the same few types again and again,
// and the MIME database is slow to ask at every copy.
bool isSourceCodeMimeType(const QString& type)
{
    static QMutex mutex;
    static QHash<QString, bool> known;
    // Held through the database lookup too, so a type is looked up and stored by one caller at a
    // time.
    const QMutexLocker lock(&mutex);
    if (const auto it = known.constFind(type); it != known.constEnd())
        return *it;
    // A negative answer is stored as well. Once 256 types are known, further ones are still
    // answered correctly, but by asking the database each time.
    const bool code = inheritsSourceCode(type);
    if (known.size() < 256) // an owner may offer any number of made-up types
        known.insert(type, code);
    return code;
}

// A code editor's own private clipboard format: the editor vouches for the
// text being code, though less firmly than a source-code MIME type.
bool isEditorPrivateType(const QString& type)
{
    return type.startsWith(QLatin1String("com.apple.xcode")) || type == QLatin1String("vscode-editor-data");
}

} // namespace

// Names are compared exactly, which is why both "Kitty" and "kitty" are listed. A name in this set
// also fixes the language as bash, whatever the text says.
const QSet<QString>& CodeDetector::terminalApps()
{
    static const QSet<QString> apps = {
        QStringLiteral("Terminal"), QStringLiteral("iTerm2"), QStringLiteral("iTerm"),
        QStringLiteral("Ghostty"), QStringLiteral("Alacritty"), QStringLiteral("Warp"),
        QStringLiteral("Kitty"), QStringLiteral("Hyper"), QStringLiteral("Rio"),
        QStringLiteral("WezTerm"),
        // The names Linux terminals give themselves in their desktop entries.
        QStringLiteral("kitty"), QStringLiteral("Konsole"), QStringLiteral("Yakuake"),
        QStringLiteral("GNOME Terminal"), QStringLiteral("Console"), QStringLiteral("Xfce Terminal"),
        QStringLiteral("MATE Terminal"), QStringLiteral("LXTerminal"), QStringLiteral("QTerminal"),
        QStringLiteral("Terminator"), QStringLiteral("Tilix"), QStringLiteral("Guake Terminal"),
        QStringLiteral("Tilda"), QStringLiteral("Terminology"), QStringLiteral("Sakura"),
        QStringLiteral("XTerm"), QStringLiteral("UXTerm"), QStringLiteral("rxvt-unicode"),
        QStringLiteral("URxvt"), QStringLiteral("cool-retro-term"),
    };
    return apps;
}

// An editor name raises the score just as a terminal's does, but it leaves the language to be
// found from the text.
const QSet<QString>& CodeDetector::codeEditorApps()
{
    static const QSet<QString> apps = {
        QStringLiteral("Code"), QStringLiteral("Visual Studio Code"), QStringLiteral("Xcode"),
        QStringLiteral("Sublime Text"), QStringLiteral("IntelliJ IDEA"), QStringLiteral("Cursor"),
        QStringLiteral("Zed"), QStringLiteral("Nova"), QStringLiteral("BBEdit"),
        QStringLiteral("TextMate"), QStringLiteral("Vim"), QStringLiteral("Neovim"),
        QStringLiteral("Emacs"), QStringLiteral("Eclipse"), QStringLiteral("PyCharm"),
        QStringLiteral("WebStorm"), QStringLiteral("CLion"), QStringLiteral("Android Studio"),
        QStringLiteral("Fleet"), QStringLiteral("RustRover"), QStringLiteral("GoLand"),
        QStringLiteral("PhpStorm"), QStringLiteral("Rider"),
        // Linux editors and IDEs under the names their desktop entries give.
        QStringLiteral("VSCodium"), QStringLiteral("Code - OSS"), QStringLiteral("Code - Insiders"),
        QStringLiteral("Visual Studio Code - Insiders"), QStringLiteral("Kate"), QStringLiteral("KDevelop"),
        QStringLiteral("Qt Creator"), QStringLiteral("Builder"), QStringLiteral("Geany"),
        QStringLiteral("GNU Emacs"), QStringLiteral("GVim"), QStringLiteral("Pulsar"),
        QStringLiteral("Lapce"), QStringLiteral("Apache NetBeans"), QStringLiteral("Eclipse IDE"),
        QStringLiteral("IntelliJ IDEA Community Edition"), QStringLiteral("IntelliJ IDEA Ultimate"),
        QStringLiteral("IntelliJ IDEA Community"), QStringLiteral("PyCharm Community Edition"),
        QStringLiteral("PyCharm Professional Edition"), QStringLiteral("PyCharm Community"),
        QStringLiteral("PyCharm Professional"), QStringLiteral("RubyMine"), QStringLiteral("DataGrip"),
    };
    return apps;
}

const SyntaxHighlighter& CodeDetector::syntaxHighlighter()
{
    static const SyntaxHighlighter highlighter;
    return highlighter;
}

bool CodeDetector::detect(const QString& content, const std::optional<QString>& sourceApp,
                          const QStringList& pasteboardTypes)
{
    const int score = applicationScore(sourceApp) + typeScore(pasteboardTypes) + contentScore(content);
    // A known application (4), an editor's private type (3) or one strong sign in the text (3 or
    // 4) is enough alone, while weak signs worth 1 or 2 are not.
    if (score > 2)
        return true;
    // Every score is non-negative, so a recognised language settles it.
    const std::optional<QString> language = detectLanguage(content, sourceApp);
    // "SELECT id FROM t" scores 0 but is recognised as sql, so it counts as code. Bash is left out
    // because detectLanguage gives it for any leading "$": "$5 for lunch" would otherwise become
    // code.
    return language && *language != QLatin1String("bash") && score + 3 > 2;
}

int CodeDetector::applicationScore(const std::optional<QString>& sourceApp)
{
    if (sourceApp && (terminalApps().contains(*sourceApp) || codeEditorApps().contains(*sourceApp)))
        return 4;
    return 0;
}

// The first recognised type in the owner's order decides, so an editor's private type listed ahead
// of a source-code MIME type gives 3, not 4.
int CodeDetector::typeScore(const QStringList& pasteboardTypes)
{
    for (const QString& type : pasteboardTypes) {
        if (isSourceCodeMimeType(type))
            return 4;
        if (isEditorPrivateType(type))
            return 3;
    }
    return 0;
}

// Works in two stages. Clear openings return their score at once; after them, weaker hints add up
// and the sum is capped. The trimmed text is used throughout, so leading blank lines do not hide
// an opening.
int CodeDetector::contentScore(const QString& content)
{
    const QString t = content.trimmed();
    if (t.isEmpty())
        return 0;

    if (t.startsWith(QLatin1String("#!")))
        return 4;
    if (startsWithAny(t, {"diff --git", "--- a/"}))
        return 3;
    if (looksLikeHttp(t))
        return 4;
    if (looksLikeJson(t))
        return 4;
    if (startsWithAny(t, {"<?xml", "<!DOCTYPE"}))
        return 3;
    if (t.startsWith(QLatin1Char('<')) && t.contains(QLatin1String("</")))
        return 3;

    int score = hasKeyValueLines(t) ? 3 : 0;
    if (startsWithAny(t, {"$ ", "> ", "# ", "% "}))
        score += 3;
    // The space after each command is part of the match: "git push" scores, "github" does not. It
    // is also why "python3 " needs its own entry beside "python ".
    if (startsWithAny(t, {"cd ", "ls ", "git ", "npm ", "npx ", "yarn ", "brew ", "pip ", "python ",
                          "python3 ", "node ", "cargo ", "docker ", "kubectl ", "curl ", "wget ", "ssh ",
                          "scp ", "mkdir ", "rm ", "mv ", "cp ", "cat ", "grep ", "awk ", "sed ", "chmod ",
                          "chown ", "sudo ", "export ", "source ", "bash ", "zsh ", "sh ", "make ", "cmake ",
                          "go ", "rustc ", "javac ", "gcc ", "clang ", "swift "}))
        score += 3;
    if (startsWithAny(t, {"bash(", "sh(", "zsh("}))
        score += 3;
    static const SubstringSet keywords = {
        "func ", "def ", "class ", "import ", "from ", "const ", "let ", "var ", "return ", "if (", "for (",
        "while (", "switch ", "=> ", "-> ", "fn ", "pub ", "async ", "await ", "struct ", "enum ", "protocol ",
        "interface ", "extends ", "implements ", "override ", "static ", "private ", "public ", "guard ",
        "throw ", "catch ", "try ", "module "};
    static const SubstringSet brackets = {"{", "(", ";"};
    // Keywords match anywhere, even inside words ("let " in "outlet "), so a bracket or semicolon
    // is required too. Worth 2, this needs another hint to reach code: "return (x);" gets 2 here
    // and 1 for its 3 symbols in 11 characters, 3 in all.
    if (keywords.anyIn(t) && brackets.anyIn(t))
        score += 2;
    if (isIndented(t))
        score += 2;
    if (isSymbolDense(t))
        score += 1;
    // A lone path such as /usr/bin gets just this one point.
    if (t.startsWith(QLatin1Char('/')) && !t.contains(QLatin1Char(' ')))
        score += 1;
    // Hints can add up past the range; 3 + 3 + 2 = 8 is returned as 4.
    return qMin(score, 4);
}

// The first matching rule wins, so their order matters: distinctive markers come first and loose
// ones last. Moving a rule can change the language of texts that fit several.
std::optional<QString> CodeDetector::detectLanguage(const QString& content, const std::optional<QString>& sourceApp)
{
    if (sourceApp && terminalApps().contains(*sourceApp))
        return QStringLiteral("bash");

    const QString t = content.trimmed();
    // Comes before the shell rules, so a text opening with "curl " is http, not bash.
    if (looksLikeHttp(t))
        return QStringLiteral("http");
    if (startsWithAny(t, {"#!/bin/bash", "#!/bin/sh", "#!/bin/zsh"}))
        return QStringLiteral("bash");
    // Being prefixes, these also cover versioned names such as python3.
    if (startsWithAny(t, {"#!/usr/bin/env python", "#!/usr/bin/python"}))
        return QStringLiteral("python");
    if (t.startsWith(QLatin1String("#!/usr/bin/env node")))
        return QStringLiteral("javascript");
    if (t.startsWith(QLatin1String("#!/usr/bin/env ruby")))
        return QStringLiteral("ruby");
    // Every substring the rules below test, found in one pass.
    static const SubstringSet needles = {
        "import SwiftUI", "import Foundation", "@objc", "import React", "require(", "module.exports", "def ", ":",
        "{", "<html", "<!DOCTYPE", "SELECT ", " FROM ", "package main", "func main()", "fn main()", "use std::",
        ": ", "http", "function ", "const ", "=> ", "class "};
    // The rules below can ask only about strings in the set above, so a rule with a new substring
    // needs it added there as well.
    const SubstringSet::Found found = needles.occurring(t);
    const auto has = [&](const char* needle) { return needles.has(found, needle); };

    if (has("import SwiftUI") || has("import Foundation") || has("@objc"))
        return QStringLiteral("swift");
    if (has("import React") || has("require(") || has("module.exports"))
        return QStringLiteral("javascript");
    // An opening brace anywhere blocks this rule, and the text goes on to the later ones.
    if (has("def ") && has(":") && !has("{"))
        return QStringLiteral("python");
    if (has("<html") || has("<!DOCTYPE"))
        return QStringLiteral("html");
    if (has("SELECT ") && has(" FROM "))
        return QStringLiteral("sql");
    if (has("package main") || has("func main()"))
        return QStringLiteral("go");
    if (has("fn main()") || has("use std::"))
        return QStringLiteral("rust");
    if (looksLikeJson(t))
        return QStringLiteral("json");
    if (t.startsWith(QLatin1String("<?xml")))
        return QStringLiteral("xml");
    // Two lines with ": " are enough here, with no share of the text required as in
    // hasKeyValueLines. JSON and XML have been returned by now, so their lines cannot be taken for
    // yaml.
    if (has(": ") && !has("http")
        && countLines(t, [](QStringView line) { return line.contains(QLatin1String(": ")); }).matching >= 2)
        return QStringLiteral("yaml");
    if (startsWithAny(t, {"$", ">", "%"}))
        return QStringLiteral("bash");
    if (startsWithAny(t, {"cd ", "ls ", "git ", "npm ", "npx ", "yarn ", "brew ", "pip ", "python ", "cargo ",
                          "docker ", "kubectl ", "curl ", "wget ", "ssh ", "sudo ", "mkdir ", "rm ", "mv ", "cp "}))
        return QStringLiteral("bash");
    // These words are common to several languages, so they are tried only after the Swift, Go and
    // Rust markers have had their turn.
    if (has("function ") || has("const ") || has("=> "))
        return QStringLiteral("javascript");
    if (has("class ") && has("{"))
        return QStringLiteral("javascript");
    // With no language found, detect falls back on the score alone.
    return std::nullopt;
}

} // namespace quorvane

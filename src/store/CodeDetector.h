#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

class SyntaxHighlighter;

// Decides at each copy whether a text is source code and, if so, which
// highlighting language it is in. Plain heuristics on purpose: this runs on
// the main thread before every text item is inserted, so it only uses
// prefix, substring and line tests.
class CodeDetector {
public:
    CodeDetector() = delete;

    // True when the text counts as code: the source application, the
    // clipboard's MIME types (in the owner's order) and the text itself each
    // add a score; a text in a recognised language other than shell counts
    // as code whatever the scores.
    static bool detect(const QString& content, const std::optional<QString>& sourceApp,
                       const QStringList& pasteboardTypes);

    // The highlighting language: one of "bash", "http", "python",
    // "javascript", "ruby", "swift", "html", "sql", "go", "rust", "json",
    // "xml", "yaml", or none. Whatever comes from a terminal is "bash".
    static std::optional<QString> detectLanguage(const QString& content, const std::optional<QString>& sourceApp);

    // How much the text alone looks like code, 0 to 4.
    static int contentScore(const QString& content);

    // Application display names, compared exactly.
    static const QSet<QString>& terminalApps();
    static const QSet<QString>& codeEditorApps();

    // The one highlighter the history rows colour code items with.
    static const SyntaxHighlighter& syntaxHighlighter();

private:
    static int applicationScore(const std::optional<QString>& sourceApp);
    static int typeScore(const QStringList& pasteboardTypes);
};

} // namespace quorvane

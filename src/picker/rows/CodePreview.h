#pragma once

#include "store/ItemText.h"
#include "ui/StyledText.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvane {

// The code block of a code item's row: the first lines of the code in the
// monospaced font and a three-colour palette: base text, string literals
// and comment lines. Comment lines are coloured last, so a quote inside one
// shows as comment.
//
// String literals come from the syntax highlighter when the language is
// known, so each language's own quote, escape and character rules apply.
// Without a language a simple scan pairs double quotes, then apostrophes;
// an apostrophe pair never spans lines, since a lone apostrophe ("don't")
// would otherwise colour everything up to the next one, lines further on.
//
// A language the highlighter does not know gives the plain fallback: the
// code in the base colour, never cached, so the next build tries again.
class CodePreview {
public:
    CodePreview() = delete;

    struct Result {
        StyledText text;
        bool highlighted = false; // false: the plain fallback
    };

    // Cached by language and shown text, 200 entries. Main thread only.
    static Result build(const QString& code, const std::optional<QString>& language);
    // The same, reading no more of the text than the block can show.
    static Result build(const ItemText& code, const std::optional<QString>& language);

    // What the block can show: the first four lines (one more than it
    // shows, so it knows to cut the third), at most 1000 characters. A copy
    // of a megabyte of code is never scanned whole for three lines.
    static QString shownPart(const QString& code);

    // After spaces and tabs: "//", or "#" but not "#!" or "#include".
    static bool isCommentLine(QStringView line);

    static int cachedCount();
    static void clearCache();
};

} // namespace quorvane

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// One stretch of highlighted text, in UTF-16 positions of the text.
struct SyntaxToken {
    enum class Kind { plain, keyword, string, comment, number };

    qsizetype start = 0;
    qsizetype length = 0;
    Kind kind = Kind::plain;

    bool operator==(const SyntaxToken&) const = default;
};

// Splits code into keywords, strings, comments, numbers and the rest, for
// the languages the code detector names. The history rows recolour strings
// and comment lines themselves; what they need from here is a rendering of
// the code in a language that is known, or a plain failure when it is not.
//
// Simple on purpose: per language a keyword set and its string and comment
// rules, one scan from left to right. Safe to use from any thread.
class SyntaxHighlighter {
public:
    SyntaxHighlighter();
    ~SyntaxHighlighter();

    // The language names accepted, lower-case.
    QStringList languages() const;
    bool knows(const QString& language) const;

    // Tokens that cover the whole text in order, adjacent plain stretches
    // merged. Language names are matched without regard to case; an
    // unknown one gives none. Without a language, the detector's guess is
    // used, and plain text when it has none.
    std::optional<QList<SyntaxToken>> highlight(const QString& text, const std::optional<QString>& language) const;

    struct Rules;

private:
    QHash<QString, const Rules*> m_rules;
};

} // namespace quorvane

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

namespace quorvane {

// What "Extract" finds in a text, in the order the menu offers it.
enum class ExtractKind { links, emails, phones, dates };

// The quick rewrites of a text item: case changes, joined lines, tidied
// spacing, and the links, addresses, numbers and dates a text holds. Each
// rule gives exactly the text the user gets as the new item.
namespace TextTools {

// Full Unicode case mappings, whatever the user's locale: "ß" upper-cases
// to "SS".
QString uppercased(const QString& text);
QString lowercased(const QString& text);
// Each word (a run of characters between blanks and line breaks) with its
// first character upper-cased and the rest lower-cased.
QString titleCased(const QString& text);

// The lines joined with single spaces (CRLF and LF alike), runs of spaces
// collapsed, the ends trimmed. Tabs and lone carriage returns stay.
QString withoutLineBreaks(const QString& text);

// Runs of spaces inside a line collapse to one, blanks at line ends go,
// at most one empty line is kept between paragraphs, and the whole text is
// trimmed. Indentation inside the text stays.
QString cleanedUpText(const QString& text);

// The matches of `kind` in `text`, in order of appearance, each once
// (exact comparison). Links never include e-mail addresses.
QStringList extractedMatches(ExtractKind kind, const QString& text);

// "N words · M chars" over the first `read` code units of `text` (the
// whole text by default): words split at blanks and line breaks,
// characters as the user sees them. Where the text goes on past the part
// read, a count is told as at least so many ("N+ words", "M+ chars") when
// the rest holds more of them: blanks alone add no word, and marks that
// join the last character read add no character.
QString countTitle(const QString& text, qsizetype read = std::numeric_limits<qsizetype>::max());

QList<ExtractKind> extractKinds();
QString rawValue(ExtractKind kind);
std::optional<ExtractKind> extractKindFromRaw(const QString& raw);
QString title(ExtractKind kind);
QString symbol(ExtractKind kind);

} // namespace TextTools

} // namespace quorvane

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace quorvane {

// How a text becomes board items: as it stands, one item per paragraph
// (a blank line ends one, a "## " line starts one), or one item per line.
// No control offers `labels`; it splits like `single`.
enum class PasteSplitMode { single, paragraphs, lines, labels };

// The split rules of the board's text dialogs, and the ranges their editor
// tints, on one notion of a line so that the bands always show the items a
// commit makes.
namespace PasteSplit {

// CR LF and a lone CR become LF. Every text entering the panel's editors
// and row previews goes through this first: a Windows text would otherwise
// hold an empty line between every two lines, and paragraphs mode would make
// one item per line.
QString normalizedLineEnds(const QString& text);

// Lines as the rules cut them: at every line break (CR LF counting as one
// line end, every other of LF, VT, FF, CR, NEL, LS, PS on its own); a break
// at the very end leaves an empty last line.
QStringList lines(const QString& text);
// Nothing but spaces, tabs and other spacing characters.
bool isBlank(QStringView line);
// Starts with "## " exactly, on the untrimmed line.
bool isHeader(QStringView line);

// The contents the text becomes, in order; blank contents are never made.
QStringList contents(const QString& text, PasteSplitMode mode);

// A range of the text in UTF-16 units.
struct Range {
    int location = 0;
    int length = 0;
    friend bool operator==(const Range&, const Range&) = default;
};
// The range each future item covers in the text as written: lines with
// their spaces, paragraph blocks with the line ends inside them and the
// one before the blank line that ends them. `single` gives one range for
// any text that is not empty.
QList<Range> itemRanges(const QString& text, PasteSplitMode mode);

struct Counts {
    int lines = 0;      // non-blank lines
    int paragraphs = 0; // paragraphs by the paragraph rule
    int labels = 0;     // "## " lines
};
Counts counts(const QString& text);
// How many items a commit in `mode` adds.
int commitCount(const QString& text, PasteSplitMode mode);
// The same from the text's counts: a text is blank exactly when it has no
// line that is not blank.
int commitCount(const Counts& counts, PasteSplitMode mode);

// A text added to another as a dropped file is: after the other's text
// without its trailing line feeds, and one blank line.
QString joinedAfterBlankLine(const QString& text, const QString& added);

// Which split choices the dialogs offer for a text beyond "keep together":
// paragraphs only when they differ from lines or a header starts one.
bool offersParagraphs(const Counts& counts);
bool offersLines(const Counts& counts);

} // namespace PasteSplit

} // namespace quorvane

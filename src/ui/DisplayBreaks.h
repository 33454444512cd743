#pragma once

#include <QList>
#include <QString>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace quorvane::DisplayBreaks {

// Qt lays out a whole paragraph (a line between line feeds) at once, and
// again on every key typed into it: one line of a megabyte holds the
// windows for seconds. So a line longer than this is shown cut into
// paragraphs of at most this many characters. The cuts are the document's
// own and never the text's: each paragraph that continues the one before
// carries a mark in its block format, and every reader of the document
// (PlainTextContent, copying out of an editor) joins such paragraphs back
// without a line feed. Block formats travel with the undo history, so an
// undone edit brings its marks back with it. Texts without such a line are
// shown exactly as before.
inline constexpr qsizetype longestShownLine = 10000;

// Where in `text` display-only cuts go (each before the character at that
// index), for lines longer than `longest`. A cut prefers to follow a blank
// or a comma near its end, and never parts a surrogate pair.
QList<qsizetype> cutsIn(const QString& text, qsizetype longest = longestShownLine);

// Replaces the document's text with `text`, its lines longer than
// `longest` cut for display. The undo history starts afresh, as with
// setPlainText().
void fill(QTextDocument* document, const QString& text, qsizetype longest = longestShownLine);

// The document may hold display-only cuts, so it must be read through
// text() rather than as raw text.
bool hasCuts(const QTextDocument* document);
// The block starts at a display-only cut: it continues the line before.
bool continuesLine(const QTextBlock& block);

// The text of the document between two positions, cuts joined back.
QString text(const QTextDocument* document, int from, int to);
// The whole text, cuts joined back.
QString text(const QTextDocument* document);

// Begins an edit block on the cursor, its selection turned to run forwards,
// so that undoing the block puts the caret where undoing Qt's own edit of
// the selection does: after the text it brings back.
void beginEdit(QTextCursor& cursor);

// Removes the cursor's selection as one edit. Where it spanned a line end
// or a cut, what is left on both sides joins the line the selection starts
// in, with a cut between them where one paragraph would pass the limit.
//
// Every edit here leaves the marks as the text has them: the first
// paragraph continues nothing, no paragraph next to a cut is empty, and
// none is longer than the limit.
void remove(QTextCursor& cursor);

// Inserts a line feed typed by the user at the cursor (the selection, if
// any, goes first): a real one, wherever the cursor stands.
void insertLineFeed(QTextCursor& cursor);
// Inserts a text at the cursor (the selection goes first) as typed or
// pasted: its line feeds real, its long lines cut for display, and a cut
// at either end of it where the paragraph it joins would pass the limit.
void insert(QTextCursor& cursor, const QString& text);

// insert() in steps, for a text too long to go in at once: beginInsert()
// with the text and where it has cuts (cutsIn), then insertPart() for each
// part of the text in order, with the cuts that fall in it (counted from
// the part's start), then endInsert(). The caller makes the steps one undo
// step. A part never ends between a CR and its LF.
void beginInsert(QTextCursor& cursor, QStringView text, const QList<qsizetype>& cuts);
void insertPart(QTextCursor& cursor, QStringView part, const QList<qsizetype>& cuts);
void endInsert(QTextCursor& cursor);

// The longest paragraph the document holds, in characters: what one
// layout pass on a key costs at most.
qsizetype longestBlock(const QTextDocument* document);

} // namespace quorvane::DisplayBreaks

#pragma once

#include <QString>

class QTextDocument;

namespace quorvane::PlainTextContent {

// What a plain-text editor holds, character for character.
// toPlainText() turns no-break spaces into plain spaces and line
// separators into line feeds, so content opened for editing and saved
// unchanged would still come back altered.
QString of(const QTextDocument* document);

// The document's text as QTextDocument::toPlainText() gives it (no-break
// spaces as spaces, line separators as line feeds), for a form whose text
// is sent on rather than kept. Counted as a whole read, as of() is.
QString asPlainText(const QTextDocument* document);

// How many times of() or asPlainText() has read a whole document since the program began:
// editors must not do so on each keystroke, and this lets that be seen.
quint64 wholeTextReads();

} // namespace quorvane::PlainTextContent

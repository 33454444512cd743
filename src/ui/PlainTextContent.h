#pragma once

#include <QString>

class QTextDocument;

namespace quorvane::PlainTextContent {

// What a plain-text editor holds, character for character.
// toPlainText() turns no-break spaces into plain spaces and line
// separators into line feeds, so content opened for editing and saved
// unchanged would still come back altered.
QString of(const QTextDocument* document);

// The document holds nothing but blanks and line breaks. Read from the
// start only as far as the first other character, so that asking after
// each keystroke costs nothing on a text of megabytes.
bool isBlank(const QTextDocument* document);

} // namespace quorvane::PlainTextContent

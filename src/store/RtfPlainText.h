#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvane {

// Reads the plain text of an RTF document: paragraphs and line breaks as
// line feeds, tabs as tabs, characters by their \uN codes or as the bytes
// of \'hh escapes in the code page they were written in: the font's
// character set, else the document's \ansicpg (Windows-1252 when it names
// none). Font, colour and style tables, pictures, metadata and every
// ignorable destination are skipped. None when the bytes are not an RTF
// document.
namespace RtfPlainText {

std::optional<QString> read(const QByteArray& document);

} // namespace RtfPlainText

// Windows-1252, the code page of most Western text files that are not
// UTF-8: Latin-1 except for the printable characters at 0x80 to 0x9F.
namespace Windows1252 {

QString decode(const QByteArray& bytes);
QChar character(unsigned char byte);

} // namespace Windows1252

} // namespace quorvane

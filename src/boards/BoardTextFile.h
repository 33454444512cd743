#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvane {

// Reads the text files the board panel takes in (.txt, .md, .rtf, .csv)
// for its Add Text dialog. RTF is read for its plain text; other files by
// their byte-order mark, else as UTF-8, else as Windows-1252. Line ends
// come back as line feeds. Files above 10 MB are refused rather than read
// whole into a text field.
namespace BoardTextFile {

constexpr qint64 maxBytes = 10 * 1024 * 1024;

enum class Failure { unsupportedType, unreadable };

struct Result {
    std::optional<QString> text;
    std::optional<Failure> failure;
    QString reason; // why it could not be read, for the alert

    // The alert's title and text for a failure.
    QString alertTitle() const;
    QString alertText() const;
};

bool isSupported(const QString& path);
Result read(const QString& path);

// The text of a plain text file's bytes: BOM, then UTF-8, then
// Windows-1252; line ends made line feeds.
QString decode(const QByteArray& bytes);

// Any line of the text starts with "## ".
bool hasHeaderLine(const QString& text);

} // namespace BoardTextFile

} // namespace quorvane

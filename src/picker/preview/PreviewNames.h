#pragma once

#include <QString>
#include <optional>

namespace quorvane {

struct ClipboardItem;

// The names of the files the preview writes and reads: they come from the
// user's labels and texts, and from the board library, so every one is
// made harmless as a file name before it is used.
namespace PreviewNames {

// A label or line made fit for a file name: trimmed, "/", ":" and line
// breaks turned into spaces, runs of spaces joined, at most 50 characters.
// None when nothing is left.
std::optional<QString> sanitizedPreviewName(const std::optional<QString>& text);

// The base name of a history item's preview file: its label, else the
// application it came from, else its first non-empty line, else "Clipboard".
QString previewBaseName(const ClipboardItem& item);

// The extension of a history item's text: the code language's name for
// code, "md" for Markdown, "txt" otherwise. A language name that is not
// made of letters, digits, "+", "#" and "-" alone gives "txt".
QString textExtension(const ClipboardItem& item);

// The name a board item shows in the preview: its user label, else its
// own label (a file's label with the stored file's extension, as the file
// was named when added), else the stored file's name. None when the item
// has none of these.
std::optional<QString> boardItemName(const std::optional<QString>& customLabel, const QString& label,
                                     const std::optional<QString>& assetFilename);

// True when `name` is one plain path component: not empty, neither "."
// nor "..", without "/" or NUL. Only such a name may be joined to a folder.
bool isPlainFileName(const QString& name);

} // namespace PreviewNames

} // namespace quorvane

#pragma once

#include "boards/BoardItem.h"

#include <QString>
#include <optional>

namespace quorvane {

// How a file added to a board is sorted by its extension.
namespace BoardFileTypes {

enum class Category { text, image, video, other };

// txt, md, rtf, csv: text; png, jpg, jpeg, gif, heic, heif, webp, tiff,
// tif, bmp: image; mov, mp4, m4v, avi, mkv, webm: video. The extension is
// compared as given (callers pass it in lower case).
Category category(const QString& extension);

// The item kind a file of that category becomes: images and videos as
// such, text documents and everything else as files.
BoardItemType itemType(Category category);

// The MIME type of a known extension (any letter case); none otherwise.
std::optional<QString> mimeType(const QString& extension);

} // namespace BoardFileTypes

} // namespace quorvane

#pragma once

#include <QString>
#include <optional>

namespace quorvane {

struct ClipboardItem;

// The one thing an item shares: a file item its file, a picture its PNG
// copy, anything else its full text.
struct ShareSubject {
    enum class Kind { file, image, text };
    Kind kind = Kind::text;
    QString path; // the file, or the picture's copy
    QString text; // Kind::text: the item's whole text (not its preview)

    // `imageCopy`: the picture written as a file for sharing; a picture
    // item without one (its picture is not loaded) shares its text.
    static ShareSubject of(const ClipboardItem& item, const std::optional<QString>& imageCopy);
    bool operator==(const ShareSubject&) const = default;
};

} // namespace quorvane

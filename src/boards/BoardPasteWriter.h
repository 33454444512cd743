#pragma once

#include "boards/BoardItem.h"

#include <QString>
#include <optional>

namespace quorvane {

class ClipboardManager;

// Puts one board item on the clipboard for a hotkey paste. A text goes
// through the store's own paste; an image as image/png together with its
// file, a file or video as its file, both file lists (text/uri-list and
// x-special/gnome-copied-files). The clipboard's new change count is
// recorded, so the history does not capture our own write. Nothing is
// written when the asset is missing or the clipboard cannot be written:
// the caller must then not paste, or the front program would get the old
// clipboard.
class BoardPasteWriter {
public:
    enum class Result { written, imageAssetMissing, fileAssetMissing, clipboardUnavailable };

    explicit BoardPasteWriter(ClipboardManager& store) : m_store(store) {}

    // `assetPath`: the item's asset file, none when it has no usable one.
    Result write(const BoardItem& item, const std::optional<QString>& assetPath);

    // The "reason" logged for a failed result.
    static QString reason(Result result);
    // What the user is told when `item` could not be put on the clipboard.
    static QString notice(Result result, const BoardItem& item);

private:
    ClipboardManager& m_store;
};

} // namespace quorvane

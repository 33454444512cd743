#pragma once

#include "boards/BoardItem.h"
#include "platform/Pasteboard.h"

#include <QString>
#include <optional>
#include <variant>

namespace quorvane {

// What goes on the clipboard for one board item's paste: a text as the
// history pastes a text; an image as image/png together with its file; a
// file or video as its file, in both file lists (text/uri-list and
// x-special/gnome-copied-files). Nothing when the asset is missing: the
// caller must then not paste, or the front program would get whatever the
// clipboard held before. Any thread: a picture is read from its file.
class BoardPasteWriter {
public:
    enum class Result { imageAssetMissing, fileAssetMissing };

    // `assetPath`: the item's asset file, none when it has no usable one.
    static std::variant<PasteboardPayload, Result> payloadFor(const BoardItem& item,
                                                              const std::optional<QString>& assetPath);

    // The "reason" logged for a failed result.
    static QString reason(Result result);
    // What the user is told when `item` could not be put on the clipboard.
    static QString notice(Result result, const BoardItem& item);
};

} // namespace quorvane

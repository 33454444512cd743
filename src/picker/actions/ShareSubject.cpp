/*
 * Picks what an item shares by the first test that holds; a file item without a URL falls through
 * to the later ones.
 */
#include "picker/actions/ShareSubject.h"

#include "store/ClipboardItem.h"

namespace quorvane {

ShareSubject ShareSubject::of(const ClipboardItem& item, const std::optional<QString>& imageCopy)
{
    if (item.isFile && item.fileURL())
        return {Kind::file, item.fileURL()->toLocalFile(), {}};
    if (item.isImage && !item.image.isNull() && imageCopy)
        return {Kind::image, *imageCopy, {}};
    return {Kind::text, {}, item.content.toString()};
}

} // namespace quorvane

#pragma once

#include "platform/ImageHandle.h"

#include <QImage>
#include <QString>
#include <optional>

namespace quorvane {

struct ClipboardItem;

// Where the image tools take an item's picture from: its own picture, or
// else the picture file a file item names. Finding the source is cheap
// (a file is only asked for its header); decoding it is not, so that
// happens on a worker thread, where load() may run.
class ItemImageSource {
public:
    // None when the item has no picture and no readable picture file.
    static std::optional<ItemImageSource> of(const ClipboardItem& item);

    // The decoded picture; null when it no longer decodes or exceeds the
    // pixel budget. Any thread.
    QImage load() const;

private:
    ImageHandle m_handle;
    QString m_path;
};

} // namespace quorvane

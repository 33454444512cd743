/*
 * Settles on a source without decoding pixels and leaves decoding to load(), which checks the
 * budget again because the file may have changed in between.
 */
#include "picker/actions/ItemImageSource.h"

#include "store/ClipboardItem.h"

#include <QImageReader>

namespace quorvane {

std::optional<ItemImageSource> ItemImageSource::of(const ClipboardItem& item)
{
    ItemImageSource source;
    // The item's own picture wins over a file, and m_path then stays empty.
    if (!item.image.isNull()) {
        source.m_handle = item.image;
        return source;
    }
    if (!item.fileURL() || !item.fileURL()->isLocalFile())
        return std::nullopt;
    const QString path = item.fileURL()->toLocalFile();
    QImageReader reader(path);
    if (!reader.canRead() || !ImageHandle::isWithinPixelBudget(reader.size()))
        return std::nullopt;
    source.m_path = path;
    return source;
}

QImage ItemImageSource::load() const
{
    if (!m_handle.isNull())
        return m_handle.toImage();
    QImageReader reader(m_path);
    if (!ImageHandle::isWithinPixelBudget(reader.size()))
        return {};
    // Must precede read(), or photos with an orientation tag come out unrotated.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace quorvane

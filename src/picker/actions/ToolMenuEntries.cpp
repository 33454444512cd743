/*
 * Builds the menu entries of the picture tools and of the QR code, each a title, a symbol and the
 * ItemAction it stands for. No picture is changed here: only sizes are worked out, for the titles.
 */
#include "picker/actions/ToolMenuEntries.h"

#include "picker/actions/ImageResizer.h"
#include "store/ClipboardItem.h"

#include <QUrl>

namespace quorvane {

QList<ItemMenuEntry> ToolMenuEntries::resizeAndDimensions(const ClipboardItem& item)
{
    // Kept in floating point, so that a scaled side holds its fraction until dimensionsText makes
    // the text: 101 wide gives 50.5 at half size.
    const QSizeF size(item.image.size());
    auto resizeTitle = [&](const char* percent, qreal scale) {
        return QStringLiteral("%1 (%2)").arg(QLatin1String(percent), ImageResizer::dimensionsText(size * scale));
    };
    const ItemMenuEntry resize = ItemMenuEntry::submenu(
        QStringLiteral("Resize & Copy"), QStringLiteral("arrow.down.right.and.arrow.up.left"), QStringLiteral("Resize"),
        {ItemMenuEntry::command(resizeTitle("50%", 0.5), {}, {}, ItemAction::resizeHalf),
         ItemMenuEntry::command(resizeTitle("25%", 0.25), {}, {}, ItemAction::resizeQuarter)});

    // The size recorded when it was copied, which is what the row shows.
    const QSizeF recorded = item.imageSize().value_or(size);
    // This size can differ from the one the resize entries scale, which is the picture's present
    // size; that one stands in only where none was recorded.
    const QString copyTitle = QStringLiteral("Copy Dimensions (%1)").arg(ImageResizer::dimensionsText(recorded));
    return {resize, ItemMenuEntry::command(copyTitle, QStringLiteral("ruler"), QStringLiteral("Dimensions"),
                                           ItemAction::copyDimensions)};
}

ItemMenuEntry ToolMenuEntries::removeBackground()
{
    return ItemMenuEntry::command(QStringLiteral("Remove Background"), QStringLiteral("person.and.background.dotted"),
                                  QStringLiteral("Remove Background"), ItemAction::removeBackground);
}

ItemMenuEntry ToolMenuEntries::generateQRCode()
{
    return ItemMenuEntry::command(QStringLiteral("Generate QR Code"), QStringLiteral("qrcode"),
                                  QStringLiteral("QR Code"), ItemAction::generateQRCode);
}

} // namespace quorvane

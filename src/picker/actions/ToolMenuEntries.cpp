#include "picker/actions/ToolMenuEntries.h"

#include "picker/actions/ImageResizer.h"
#include "store/ClipboardItem.h"

#include <QUrl>

namespace quorvane {

namespace {

ItemMenuEntry actionEntry(const QString& title, const QString& symbol, const QString& description, ItemAction action)
{
    ItemMenuEntry e;
    e.title = title;
    e.symbol = symbol;
    e.symbolDescription = description;
    e.action = action;
    return e;
}

} // namespace

QList<ItemMenuEntry> ToolMenuEntries::resizeAndDimensions(const ClipboardItem& item)
{
    const QSizeF size(item.image.size());
    auto resizeTitle = [&](const char* percent, qreal scale) {
        return QStringLiteral("%1 (%2)").arg(QLatin1String(percent), ImageResizer::dimensionsText(size * scale));
    };
    ItemMenuEntry resize;
    resize.kind = ItemMenuEntry::Kind::submenu;
    resize.title = QStringLiteral("Resize & Copy");
    resize.symbol = QStringLiteral("arrow.down.right.and.arrow.up.left");
    resize.symbolDescription = QStringLiteral("Resize");
    resize.children = {actionEntry(resizeTitle("50%", 0.5), {}, {}, ItemAction::resizeHalf),
                       actionEntry(resizeTitle("25%", 0.25), {}, {}, ItemAction::resizeQuarter)};

    // The size recorded when it was copied, which is what the row shows.
    const QSizeF recorded = item.imageSize.value_or(size);
    return {resize, actionEntry(QStringLiteral("Copy Dimensions (%1)").arg(ImageResizer::dimensionsText(recorded)),
                                QStringLiteral("ruler"), QStringLiteral("Dimensions"), ItemAction::copyDimensions)};
}

ItemMenuEntry ToolMenuEntries::removeBackground()
{
    return actionEntry(QStringLiteral("Remove Background"), QStringLiteral("person.and.background.dotted"),
                       QStringLiteral("Remove Background"), ItemAction::removeBackground);
}

ItemMenuEntry ToolMenuEntries::generateQRCode()
{
    return actionEntry(QStringLiteral("Generate QR Code"), QStringLiteral("qrcode"), QStringLiteral("QR Code"),
                       ItemAction::generateQRCode);
}

} // namespace quorvane

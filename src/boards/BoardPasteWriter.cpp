#include "boards/BoardPasteWriter.h"

#include "platform/ImageHandle.h"
#include "platform/Pasteboard.h"
#include "store/ClipboardItem.h"
#include "store/ClipboardManager.h"
#include "store/PasteboardWriter.h"

#include <QFileInfo>
#include <QUrl>

namespace quorvane {

BoardPasteWriter::Result BoardPasteWriter::write(const BoardItem& item, const std::optional<QString>& assetPath)
{
    Pasteboard& pasteboard = m_store.pasteboard();
    if (!pasteboard.isAvailable())
        return Result::clipboardUnavailable;

    if (item.type == BoardItemType::text) {
        // A passing record: pasted, never added to the history.
        ClipboardItem transient;
        transient.content = item.content;
        transient.preview = ClipboardItem::textPreview(item.content);
        transient.timestamp = m_store.clock().now();
        transient.sourceApp = QStringLiteral("Quorvane Board");
        m_store.paste(transient);
        return Result::written;
    }

    PasteboardPayload payload;
    if (item.type == BoardItemType::image) {
        if (!assetPath)
            return Result::imageAssetMissing;
        const QByteArray png = ImageHandle::fromFile(*assetPath).pngData();
        if (png.isEmpty())
            return Result::imageAssetMissing;
        payload.set(PasteboardWriter::pngType(), png);
    } else if (!assetPath || !QFileInfo::exists(*assetPath)) {
        return Result::fileAssetMissing;
    }
    PasteboardWriter::addFileList(payload, {QUrl::fromLocalFile(*assetPath)});
    m_store.writeOwn(payload);
    return Result::written;
}

QString BoardPasteWriter::reason(Result result)
{
    switch (result) {
    case Result::imageAssetMissing:
        return QStringLiteral("image asset missing");
    case Result::fileAssetMissing:
        return QStringLiteral("file asset missing");
    case Result::clipboardUnavailable:
        return QStringLiteral("clipboard unavailable");
    case Result::written:
        break;
    }
    return QString();
}

QString BoardPasteWriter::notice(Result result, const BoardItem& item)
{
    const QString name = item.customLabel && !item.customLabel->trimmed().isEmpty() ? *item.customLabel : item.label;
    const QString what = QStringLiteral("Couldn't paste \u201C") + name + QStringLiteral("\u201D \u2014 ");
    switch (result) {
    case Result::imageAssetMissing:
    case Result::fileAssetMissing:
        return what + QStringLiteral("its file is missing from the board");
    case Result::clipboardUnavailable:
        return what + QStringLiteral("the clipboard can't be written");
    case Result::written:
        break;
    }
    return QString();
}

} // namespace quorvane

/*
 * Builds the clipboard contents for pasting one board item, or says which kind of asset is
 * missing. Text goes through the general clipboard writer. Other items need a file path and meet
 * at a shared last step that adds the file list. A missing asset returns before the paste is
 * logged, and the result can then be turned into a log reason or a message for the user.
 */
#include "boards/BoardPasteWriter.h"

#include "platform/ImageHandle.h"
#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"
#include "store/PasteboardWriter.h"

#include <QFileInfo>
#include <QUrl>

namespace quorvane {

std::variant<PasteboardPayload, BoardPasteWriter::Result> BoardPasteWriter::payloadFor(
    const BoardItem& item, const std::optional<QString>& assetPath)
{
    if (item.type == BoardItemType::text) {
        // A passing record: pasted, never added to the history.
        ClipboardItem transient;
        transient.content = item.content;
        DiagnosticLogger::shared().logPaste(QStringLiteral("text"), 1);
        return PasteboardWriter().payloadFor(transient);
    }
    PasteboardPayload payload;
    if (item.type == BoardItemType::image) {
        if (!assetPath)
            return Result::imageAssetMissing;
        const QByteArray png = ImageHandle::fromFile(*assetPath).pngData();
        // Empty PNG data counts as a missing asset, so an image never goes out as a file without
        // its picture.
        if (png.isEmpty())
            return Result::imageAssetMissing;
        payload.set(PasteboardWriter::pngType(), png);
    } else if (!assetPath || !QFileInfo::exists(*assetPath)) {
        return Result::fileAssetMissing;
    }
    // Both branches above have returned when there is no path, so the dereference relies on those
    // checks.
    PasteboardWriter::addFileList(payload, {QUrl::fromLocalFile(*assetPath)});
    DiagnosticLogger::shared().logPaste(item.type == BoardItemType::image ? QStringLiteral("image") : QStringLiteral("file"), 1);
    return payload;
}

QString BoardPasteWriter::reason(Result result)
{
    switch (result) {
    case Result::imageAssetMissing:
        return QStringLiteral("image asset missing");
    case Result::fileAssetMissing:
        return QStringLiteral("file asset missing");
    }
    return QString();
}

QString BoardPasteWriter::notice(Result result, const BoardItem& item)
{
    // A custom label made only of blanks falls back to the item's label; otherwise it is shown
    // untrimmed.
    const QString name = item.customLabel && !item.customLabel->trimmed().isEmpty() ? *item.customLabel : item.label;
    const QString what = QStringLiteral("Couldn't paste \u201C") + name + QStringLiteral("\u201D \u2014 ");
    switch (result) {
    case Result::imageAssetMissing:
    case Result::fileAssetMissing:
        return what + QStringLiteral("its file is missing from the board");
    }
    return QString();
}

} // namespace quorvane

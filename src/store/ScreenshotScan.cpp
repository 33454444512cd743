#include "store/ScreenshotScan.h"

#include "platform/Clock.h"
#include "platform/ImageHandle.h"
#include "platform/NewFileScanner.h"

#include <QFileInfo>
#include <QUrl>

namespace quorvane {

namespace {

constexpr int fileNameLimit = 60;

} // namespace

const QStringList& screenshotSuffixes()
{
    static const QStringList suffixes{QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                      QStringLiteral(".tiff")};
    return suffixes;
}

std::optional<ClipboardItem> makeScreenshotItem(const QString& path, const QDateTime& takenAt)
{
    const ImageHandle file = ImageHandle::fromFile(path);
    if (file.isNull())
        return std::nullopt;
    // The item holds the picture's bytes, not the file: the user may move
    // or delete the screenshot afterwards.
    ClipboardItem item = ClipboardItem::makeImage(ImageHandle::fromEncoded(file.encoded()));
    if (item.image.isNull())
        return std::nullopt;
    item.timestamp = takenAt;
    item.sourceApp = QStringLiteral("Screenshot");
    item.fileURL = QUrl::fromLocalFile(path);
    // A long name is shortened with the scan's date, not whatever the
    // worker thread's clock says.
    const ManualClock scanDay(takenAt);
    item.fileName = sanitizedFileName(QFileInfo(path).fileName(), fileNameLimit, scanDay);
    return item;
}

QList<ClipboardItem> ScreenshotScan::run(NewFileScanner& scanner) const
{
    const std::optional<QDateTime> marker = scanner.markerTime(markerPath);
    if (!marker)
        return {};
    const QDateTime settledBefore = startedAt.addMSecs(-settleMs);
    const QList<ListedFile> files = scanner.filesModifiedAfter(folder, screenshotSuffixes(), *marker);
    // Never backwards: right after a start the marker is younger than the
    // settle bound, and moving it back would take in older files.
    if (settledBefore > *marker)
        scanner.setMarkerTime(markerPath, settledBefore); // a failure is retried by the next scan

    QList<ClipboardItem> items;
    for (const ListedFile& file : files) {
        if (file.modified > settledBefore)
            continue; // still young: listed again next time
        if (auto item = makeScreenshotItem(file.path, startedAt))
            items.append(std::move(*item));
    }
    return items;
}

} // namespace quorvane

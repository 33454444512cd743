#include "store/ScreenshotScan.h"

#include "platform/Clock.h"
#include "platform/ImageHandle.h"
#include "platform/NewFileScanner.h"

#include <QDir>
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
    // or delete the screenshot afterwards. One decode gives the thumbnail
    // and the digest that tells a repeat, here on the scan's thread.
    ClipboardItem item = ClipboardItem::makeImage(ImageHandle::decodeOnce(file.encoded()));
    if (item.image.isNull())
        return std::nullopt;
    item.timestamp = takenAt;
    item.sourceApp = QStringLiteral("Screenshot");
    item.setFileURL(QUrl::fromLocalFile(path));
    // A long name is shortened with the scan's date, not whatever the
    // worker thread's clock says.
    const ManualClock scanDay(takenAt);
    item.setFileName(sanitizedFileName(QFileInfo(path).fileName(), fileNameLimit, scanDay));
    return item;
}

ScreenshotScan::Result ScreenshotScan::run(NewFileScanner& scanner) const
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

    Result result;
    for (const ListedFile& file : files) {
        if (file.modified > settledBefore) {
            result.youngLeft = true; // listed again next time
            continue;
        }
        if (skipped.contains(file.path) || skipped.contains(QDir::cleanPath(file.path)))
            continue; // being tried again already, or saved by this program
        if (auto item = makeScreenshotItem(file.path, startedAt))
            result.items.append(std::move(*item));
        else
            result.unreadable.append({file.path, scanner.fileSize(file.path)});
    }
    return result;
}

ScreenshotScan::Result ScreenshotScan::retry(NewFileScanner& scanner, const QStringList& paths,
                                             const QDateTime& takenAt)
{
    Result result;
    for (const QString& path : paths) {
        if (auto item = makeScreenshotItem(path, takenAt))
            result.items.append(std::move(*item));
        else
            result.unreadable.append({path, scanner.fileSize(path)});
    }
    return result;
}

} // namespace quorvane

#pragma once

#include "store/ClipboardItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

class NewFileScanner;

// One look into the screenshot folder: the image files saved there since
// the marker's time become history items, and the marker moves on.
//
// A file is taken once it has stayed unmodified for `settleMs`, because a
// screenshot tool may still be writing it and a half-written picture would
// come out cut off or not at all. Younger files wait for the next scan, and
// the marker moves only to the moment before which every file had settled.
// So a file is found exactly once: not again by the next scan, and not lost
// when it is saved while a scan runs (its time is later than the marker's).
struct ScreenshotScan {
    QString folder;
    QString markerPath;
    QDateTime startedAt; // the items' time stamp; the settle time ends here
    qint64 settleMs = 1000;

    // In the order the folder lists the files. Nothing happens, and the
    // marker stays missing, when the marker does not exist.
    QList<ClipboardItem> run(NewFileScanner& scanner) const;
};

// The names a scan looks for, matched case-sensitively.
const QStringList& screenshotSuffixes();

// The history item for a picture file, as if it had been copied: source
// "Screenshot", with the file's URL and name. None when the file is not a
// readable picture.
std::optional<ClipboardItem> makeScreenshotItem(const QString& path, const QDateTime& takenAt);

} // namespace quorvane

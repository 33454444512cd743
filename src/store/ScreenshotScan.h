#pragma once

#include "store/ClipboardItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QSet>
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
//
// A settled file that still does not load as a picture is reported with
// its size, so that it can be tried again while a slow tool finishes it.
struct ScreenshotScan {
    QString folder;
    QString markerPath;
    QDateTime startedAt; // the items' time stamp; the settle time ends here
    qint64 settleMs = 1000;
    QSet<QString> skipped; // files another attempt looks after, or this program saved

    struct Unreadable {
        QString path;
        qint64 size = -1; // in bytes when it was tried; -1: gone
    };
    struct Result {
        QList<ClipboardItem> items;
        QList<Unreadable> unreadable;
        QString folder;         // the folder looked at
        QStringList awaitedFolders; // would be looked at instead once they exist
        bool youngLeft = false; // a file still too young waits for a later scan
    };

    // Items in the order the folder lists the files. Nothing happens, and
    // the marker stays missing, when the marker does not exist.
    Result run(NewFileScanner& scanner) const;

    // Another attempt at files that did not load: the items of those that
    // do now, stamped `takenAt`, and the others with their sizes now.
    static Result retry(NewFileScanner& scanner, const QStringList& paths, const QDateTime& takenAt);
};

// The names a scan looks for, matched case-sensitively.
const QStringList& screenshotSuffixes();

// The history item for a picture file, as if it had been copied: source
// "Screenshot", with the file's URL and name. None when the file is not a
// readable picture.
std::optional<ClipboardItem> makeScreenshotItem(const QString& path, const QDateTime& takenAt);

} // namespace quorvane

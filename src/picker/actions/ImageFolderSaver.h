#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace quorvane {

// Saves a picture as a PNG file into one of the user's folders, named
// after the time of day. A file already there is never replaced: the new
// one takes the next free name ("Quorvane 3.45.12 PM 2.png", " 3", ...).
class ImageFolderSaver {
public:
    // "Quorvane " and the time in the locale's medium style (hours, minutes
    // and seconds, no zone) with every ":" made "." (file managers and
    // other systems treat ":" badly).
    static QString baseName(const QDateTime& now, const QLocale& locale = QLocale::system());

    // Writes `png` as "<baseName>.png" in `folder`, or under the first free
    // numbered name, creating the folder when it is missing. The path of
    // the written file; none, with `error` saying why, when nothing could
    // be written (no file is left behind then).
    static std::optional<QString> save(const QByteArray& png, const QString& folder, const QString& baseName,
                                       QString* error = nullptr);
};

} // namespace quorvane

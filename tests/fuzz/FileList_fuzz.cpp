// The file list another program offers on the clipboard or in a drop
// (text/uri-list, x-special/gnome-copied-files).
#include "FuzzTarget.h"
#include "platform/PasteboardFormats.h"

#include <QByteArray>
#include <QString>

QUORVANE_FUZZ_TARGET(FileList)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* target : {"text/uri-list", "x-special/gnome-copied-files"})
        (void)quorvane::PasteboardFormats::localFileUrls(QString::fromLatin1(target), bytes);
}

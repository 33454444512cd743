// A whole ".qvboard" file: the zip archive, its manifest and its assets,
// read into a board folder as an import does (the library is left out).
#include "FuzzTarget.h"
#include "boards/BoardArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

QUORVANE_FUZZ_TARGET(BoardArchive)
{
    static QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("input.qvboard"));
    const QString assets = work.filePath(QStringLiteral("assets"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    (void)quorvane::BoardArchive::peekName(archive);
    (void)quorvane::BoardArchive::readArchive(archive, assets);
    QDir(assets).removeRecursively();
}

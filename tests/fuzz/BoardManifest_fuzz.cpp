// "board.json", the manifest inside a board archive.
#include "FuzzTarget.h"
#include "boards/BoardArchive.h"

#include <QByteArray>

// Decodes the input as a manifest and, if that succeeds, encodes the result again, so accepted
// input exercises both directions.
QUORVANE_FUZZ_TARGET(BoardManifest)
{
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    if (const auto manifest = quorvane::BoardArchive::Manifest::decode(json, &error))
        (void)manifest->encode();
}

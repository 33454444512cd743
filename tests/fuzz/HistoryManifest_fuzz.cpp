// "history.json" from a backup a stranger may hand over.
#include "FuzzTarget.h"
#include "settings/backup/HistoryManifest.h"

#include <QByteArray>

QUORVANE_FUZZ_TARGET(HistoryManifest)
{
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto decoded = quorvane::HistoryManifest::decode(json);
    // What reads must encode again: the export writes the same records.
    if (const auto* manifest = std::get_if<quorvane::HistoryManifest>(&decoded))
        (void)manifest->encode();
}

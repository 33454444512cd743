// A whole ".qvhistory" backup: the envelope, then the zip archive and its
// "history.json", unpacked as an import does. Without a password an
// encrypted backup stops before the key is derived.
#include "FuzzTarget.h"
#include "settings/backup/HistoryArchive.h"
#include "settings/backup/HistoryImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

QUORVANE_FUZZ_TARGET(Backup)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto parsed = quorvane::HistoryArchive::parseEnvelope(bytes);
    if (const auto* envelope = std::get_if<std::pair<quorvane::HistoryArchive::Envelope, QByteArray>>(&parsed))
        (void)quorvane::HistoryArchive::roundCount(envelope->first);

    static QTemporaryDir work;
    const QString backup = work.filePath(QStringLiteral("input.qvhistory"));
    const QString temp = work.filePath(QStringLiteral("temp"));
    QDir().mkpath(temp);
    {
        QFile file(backup);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(bytes);
    }
    // The limits are the reader's rules at a smaller scale: an input that
    // inflates to the real gigabytes, or holds the real thousands of
    // items, would spend the run on a few inputs.
    quorvane::ExtractionLimits limits;
    limits.maxManifestBytes = 4 << 20;
    limits.maxAssetBytes = 4 << 20;
    // Room for 16 MB of unpacked files, whatever the disk holds.
    limits.freeSpace = [](const QString&) {
        return std::optional<qint64>(quorvane::BoardArchive::reservedFreeBytes + (16 << 20));
    };
    limits.keepNewestItems = 64;
    auto read = quorvane::HistoryArchive::read(backup, QString(), temp, nullptr, limits);
    if (auto* payload = std::get_if<quorvane::HistoryImportPayload>(&read))
        payload->cleanup();
}

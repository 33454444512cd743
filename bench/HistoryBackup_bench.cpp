// What a history backup costs: the export and the read of 1,000 items, 100
// of them 4K screenshots, encrypted; and the cipher alone over a large
// archive, streamed in chunks, so that its memory stays flat whatever the
// archive's size.
#include "support/OffscreenBenchMain.h"
#include "settings/backup/BackupCrypto.h"
#include "settings/backup/HistoryExport.h"
#include "settings/backup/HistoryImport.h"
#include "store/DiagnosticLogger.h"
#include "store/PersistentClipboardItem.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// A 3840 x 2160 picture with enough detail that PNG cannot shrink it to
// nothing, as a screenshot of real windows.
QByteArray screenshotPng(int seed)
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 40, 240));
    QPainter painter(&image);
    QRandomGenerator random{quint32(seed)};
    for (int i = 0; i < 400; ++i) {
        painter.fillRect(random.bounded(3800), random.bounded(2100), random.bounded(600), random.bounded(200),
                         QColor::fromRgb(random.generate()));
        painter.drawText(random.bounded(3800), random.bounded(2160), QStringLiteral("Build %1 passed").arg(i));
    }
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

HistoryExportRequest thousandItems(const QString& tempDir, const QString& destination)
{
    HistoryExportRequest request;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 1000; ++i) {
        ClipboardItem item = i % 10 == 0 ? ClipboardItem::makeImage(ImageHandle::fromEncoded(screenshotPng(i)))
                                         : ClipboardItem::makeText(QStringLiteral("copied text number %1").arg(i));
        item.timestamp = now.addSecs(-i);
        request.items.append(item);
    }
    request.password = QStringLiteral("benchmark password");
    request.destination = destination;
    request.tempDir = tempDir;
    request.version = QStringLiteral("bench");
    return request;
}

void BM_ExportThousandItemsHundred4KImages(benchmark::State& state)
{
    QTemporaryDir dir;
    DiagnosticLogger::shared().setLogDirectory(dir.path());
    QDir().mkpath(dir.filePath("tmp"));
    const HistoryExportRequest request = thousandItems(dir.filePath("tmp"), dir.filePath("bench.qvhistory"));
    for (auto _ : state) {
        const auto outcome = HistoryArchive::exportArchive(request);
        if (!std::holds_alternative<HistoryExportReport>(outcome))
            state.SkipWithError("export failed");
    }
    state.counters["file_MB"] = double(QFileInfo(dir.filePath("bench.qvhistory")).size()) / 1e6;
}
BENCHMARK(BM_ExportThousandItemsHundred4KImages)->Unit(benchmark::kMillisecond)->Iterations(2);

// The backup read both ways below: made once, as making its pictures
// takes far longer than reading them.
struct ThousandItemBackup {
    QTemporaryDir dir;
    HistoryExportRequest request;
    bool made = false;
    bool peerMade = false;

    static ThousandItemBackup& shared()
    {
        static ThousandItemBackup backup;
        if (!backup.made) {
            QDir().mkpath(backup.dir.filePath("tmp"));
            backup.request = thousandItems(backup.dir.filePath("tmp"), backup.dir.filePath("bench.qvhistory"));
            backup.made = std::holds_alternative<HistoryExportReport>(HistoryArchive::exportArchive(backup.request));
        }
        return backup;
    }

    // The same items and pictures as a tar archive sealed by gpg with a
    // passphrase: what a user without a backup feature of ours would keep.
    bool makePeer()
    {
        if (peerMade)
            return true;
        const QString content = dir.filePath("peer");
        QDir().mkpath(content + "/assets");
        QJsonArray records;
        for (const ClipboardItem& item : request.items) {
            std::optional<QString> name;
            if (item.isImage) {
                name = QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png";
                QFile file(content + "/assets/" + *name);
                if (!file.open(QIODevice::WriteOnly) || file.write(item.image.encoded()) <= 0)
                    return false;
            }
            records.append(PersistentClipboardItem::fromItem(item, name).toJson(DateStyle::Iso8601));
        }
        QFile manifest(content + "/history.json");
        if (!manifest.open(QIODevice::WriteOnly))
            return false;
        manifest.write(QJsonDocument(records).toJson(QJsonDocument::Compact));
        manifest.close();
        QDir().mkpath(dir.filePath("gnupg"));
        QFile::setPermissions(dir.filePath("gnupg"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        peerMade = shell(QStringLiteral("tar -C '%1' -cf - . | gpg --batch --quiet --homedir '%2' --pinentry-mode loopback "
                                        "--passphrase 'benchmark password' --symmetric -o '%3'")
                             .arg(content, dir.filePath("gnupg"), dir.filePath("peer.tar.gpg")));
        return peerMade;
    }

    static bool shell(const QString& command)
    {
        QProcess sh;
        sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        return sh.waitForFinished(10 * 60 * 1000) && sh.exitStatus() == QProcess::NormalExit && sh.exitCode() == 0;
    }
};

void BM_ReadThousandItemsHundred4KImages(benchmark::State& state)
{
    ThousandItemBackup& backup = ThousandItemBackup::shared();
    if (!backup.made) {
        state.SkipWithError("export failed");
        return;
    }
    DiagnosticLogger::shared().setLogDirectory(backup.dir.path());
    for (auto _ : state) {
        auto outcome = HistoryArchive::read(backup.dir.filePath("bench.qvhistory"), QStringLiteral("benchmark password"),
                                            backup.dir.filePath("tmp"));
        if (auto* payload = std::get_if<HistoryImportPayload>(&outcome))
            payload->cleanup();
        else
            state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadThousandItemsHundred4KImages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The peer: gpg -d piped into tar -x, the same items and pictures.
void BM_ReadThousandItemsHundred4KImages_GpgTar(benchmark::State& state)
{
    ThousandItemBackup& backup = ThousandItemBackup::shared();
    if (QStandardPaths::findExecutable("gpg").isEmpty() || !backup.made || !backup.makePeer()) {
        state.SkipWithError("gpg or the peer archive is missing");
        return;
    }
    for (auto _ : state) {
        const QString out = backup.dir.filePath("peer-out");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        if (!ThousandItemBackup::shell(QStringLiteral("gpg --batch --quiet --homedir '%1' --pinentry-mode loopback "
                                                      "--passphrase 'benchmark password' -d '%2' | tar -C '%3' -xf -")
                                           .arg(backup.dir.filePath("gnupg"), backup.dir.filePath("peer.tar.gpg"), out)))
            state.SkipWithError("gpg or tar failed");
    }
}
BENCHMARK(BM_ReadThousandItemsHundred4KImages_GpgTar)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The cipher alone, file to file, for an archive of the given size in MiB.
void BM_SealLargeArchive(benchmark::State& state)
{
    QTemporaryDir dir;
    const qint64 bytes = state.range(0) << 20;
    const QString plainPath = dir.filePath("plain.zip");
    {
        QFile plain(plainPath);
        plain.open(QIODevice::WriteOnly);
        const QByteArray chunk(1 << 20, 'z');
        for (qint64 written = 0; written < bytes; written += chunk.size())
            plain.write(chunk);
    }
    const BackupCrypto::DerivedKey key = BackupCrypto::deriveKey(SecretBytes::fromUtf8("pw"), "salt", 1);
    const QByteArray nonce = *BackupCrypto::randomBytes(BackupCrypto::nonceBytes);
    for (auto _ : state) {
        QFile in(plainPath);
        in.open(QIODevice::ReadOnly);
        QFile out(dir.filePath("sealed.bin"));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (BackupCrypto::seal(key.key, nonce, in, out) != BackupCrypto::SealStatus::ok)
            state.SkipWithError("seal failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SealLargeArchive)->Arg(512)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreen(argc, argv); }

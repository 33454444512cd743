// What a history backup costs: the export and the read of 1,000 items, 100
// of them 4K screenshots, encrypted; the whole import of that backup into a
// store, thumbnails included, beside gpg -d | tar -x of the same content;
// what crafted backups of a few hundred kilobytes cost before they are
// refused or read; and the cipher alone over a large archive, streamed in
// chunks, so that its memory stays flat whatever the archive's size.
#include "support/OffscreenBenchMain.h"
#include "support/QuietPicker.h"
#include "support/Screenshots.h"
#include "support/StallMeter.h"
#include "CraftedZip.h"
#include "QuietStoreTimings.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "settings/backup/BackupCrypto.h"
#include "settings/backup/HistoryArchive.h"
#include "settings/backup/HistoryExport.h"
#include "settings/backup/HistoryImport.h"
#include "settings/backup/HistoryManifest.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/PersistentClipboardItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFuture>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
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

#include <functional>
#include <optional>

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
    return bench::png(image);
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

// Memory of the whole process, from /proc: now, and at its highest since
// the mark was last reset.
double procStatusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
void resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// One user's store, on fake ports, keeping every item of the backup.
struct ImportTarget {
    explicit ImportTarget(const QString& root) : defaults(root + "/config/settings.json")
    {
        store = std::make_unique<ClipboardManager>(ClipboardManager::Services{
            &pasteboard, &front, &defaults, nullptr, root + "/support", test::quietStoreTimings()});
        StoreSettings settings = store->settings();
        settings.maxRemember = 1000;
        store->setSettings(settings);
    }
    // Merges what was read as the import does on the main thread, and turns
    // the loop until its pictures are the history's own. `callMs`: how long
    // the merge call itself held the main thread; `started` runs on.
    struct Merge {
        qint64 callMs = 0;
        QElapsedTimer started;
    };
    Merge mergeAndAdopt(const HistoryImportPayload& payload, bench::StallMeter& meter)
    {
        Merge merge;
        merge.started.start();
        bool adopted = false;
        store->mergeImportedHistory(
            {payload.items, payload.pins, payload.snippets, payload.leftOutItemIds, payload.index},
            [&] { adopted = true; });
        merge.callMs = merge.started.elapsed();
        meter.runUntil([&] { return adopted; });
        return merge;
    }
    bool thumbnailsShown() const
    {
        const QList<ClipboardItem> items = store->items();
        return std::all_of(items.cbegin(), items.cend(),
                           [](const ClipboardItem& item) { return !item.isImage || !item.thumbnail().isNull(); });
    }
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    std::unique_ptr<ClipboardManager> store;
};

using ReadOutcome = std::variant<HistoryImportPayload, HistoryArchive::ArchiveError>;

// Reads a backup on a worker thread while the meter keeps the main thread's
// loop turning, as the import does; none when the read failed.
std::optional<HistoryImportPayload> readOnWorker(bench::StallMeter& meter, std::function<ReadOutcome()> read)
{
    QFuture<ReadOutcome> reading = QtConcurrent::run(std::move(read));
    meter.runUntil([&] { return reading.isFinished(); });
    ReadOutcome outcome = reading.takeResult();
    if (auto* payload = std::get_if<HistoryImportPayload>(&outcome))
        return std::move(*payload);
    return std::nullopt;
}

// The whole import as the user meets it: the read on a worker thread, the
// merge on the main thread, the pictures made the history's own and synced,
// every thumbnail shown and the history saved. Beside it, in the same run,
// gpg -d | tar -x of the same items and pictures. The main thread's
// longest stall is what the window would freeze for.
void BM_ImportThousandItemsHundred4KImages(benchmark::State& state)
{
    ThousandItemBackup& backup = ThousandItemBackup::shared();
    if (!backup.made) {
        state.SkipWithError("export failed");
        return;
    }
    DiagnosticLogger::shared().setLogDirectory(backup.dir.path());
    const bool peer = !QStandardPaths::findExecutable("gpg").isEmpty() && backup.makePeer();
    double importMs = 0, mergeMs = 0, stallMs = 0, peerMs = 0, adoptedMs = 0, thumbnailsMs = 0, readMs = 0;
    QString longestStep;
    for (auto _ : state) {
        QTemporaryDir profile;
        ImportTarget target(profile.path());
        ExtractionLimits limits;
        limits.keepNewestItems = target.store->importableItemCount();
        QElapsedTimer whole;
        whole.start();
        // The program's own watch of its GUI thread, over the whole path.
        bench::StallMeter meter;
        std::optional<HistoryImportPayload> payload = readOnWorker(meter, [&] {
            return HistoryArchive::read(backup.dir.filePath("bench.qvhistory"), QStringLiteral("benchmark password"),
                                        backup.dir.filePath("tmp"), nullptr, limits);
        });
        readMs += double(whole.elapsed());
        if (!payload) {
            state.SkipWithError("read failed");
            return;
        }
        const ImportTarget::Merge merge = target.mergeAndAdopt(*payload, meter);
        adoptedMs += double(merge.started.elapsed());
        const bench::StallMeter::Result stall = meter.runUntil([&] { return target.thumbnailsShown(); });
        thumbnailsMs += double(merge.started.elapsed());
        payload->cleanup();
        target.store->flushPendingSave();
        const double seconds = double(whole.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        importMs += seconds * 1000;
        mergeMs += double(merge.callMs);
        stallMs += stall.longestMs;
        longestStep = stall.step;
        if (target.store->items().size() != 1000)
            state.SkipWithError("not every item arrived");

        if (peer) {
            const QString out = backup.dir.filePath("peer-out");
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            QElapsedTimer gpg;
            gpg.start();
            ThousandItemBackup::shell(QStringLiteral("gpg --batch --quiet --homedir '%1' --pinentry-mode loopback "
                                                     "--passphrase 'benchmark password' -d '%2' | tar -C '%3' -xf -")
                                          .arg(backup.dir.filePath("gnupg"), backup.dir.filePath("peer.tar.gpg"), out));
            peerMs += double(gpg.nsecsElapsed()) / 1e6;
        }
    }
    const double n = double(state.iterations());
    state.counters["import_ms"] = importMs / n;
    state.counters["read_ms"] = readMs / n;
    state.counters["merge_on_main_thread_ms"] = mergeMs / n;
    state.counters["pictures_adopted_after_merge_ms"] = adoptedMs / n;
    state.counters["thumbnails_after_merge_ms"] = thumbnailsMs / n;
    state.counters["longest_main_thread_stall_ms"] = stallMs / n;
    if (peer) {
        state.counters["gpg_tar_ms"] = peerMs / n;
        state.counters["import_vs_gpg_tar"] = importMs / peerMs;
    }
    state.SetLabel(("longest stall in: " + longestStep).toStdString());
}
BENCHMARK(BM_ImportThousandItemsHundred4KImages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The same import with the picker open over the history, as a user who
// imports and then looks for the pictures meets it: the list takes the
// thousand items, the rows of the pictures their thumbnails as they are
// made. The main thread's longest stall, and where.
void BM_ImportWithPickerOpen(benchmark::State& state)
{
    ThousandItemBackup& backup = ThousandItemBackup::shared();
    if (!backup.made) {
        state.SkipWithError("export failed");
        return;
    }
    for (auto _ : state) {
        bench::QuietPicker fixture;
        StoreSettings settings = fixture.store.settings();
        settings.maxRemember = 1000;
        fixture.store.setSettings(settings);
        fixture.makePicker();
        fixture.picker->showPicker();
        bench::StallMeter settle;
        settle.runUntil([] { return false; }, std::chrono::milliseconds(300));

        ExtractionLimits limits;
        limits.keepNewestItems = fixture.store.importableItemCount();
        bench::StallMeter meter;
        std::optional<HistoryImportPayload> payload = readOnWorker(meter, [&] {
            return HistoryArchive::read(backup.dir.filePath("bench.qvhistory"), QStringLiteral("benchmark password"),
                                        backup.dir.filePath("tmp"), nullptr, limits);
        });
        if (!payload) {
            state.SkipWithError("read failed");
            return;
        }
        bool adopted = false;
        fixture.store.mergeImportedHistory(
            {payload->items, payload->pins, payload->snippets, payload->leftOutItemIds, payload->index},
            [&] { adopted = true; });
        const bench::StallMeter::Result stall = meter.runUntil([&] {
            const QList<ClipboardItem> items = fixture.store.items();
            return adopted && std::all_of(items.cbegin(), items.cend(), [](const ClipboardItem& item) {
                return !item.isImage || !item.thumbnail().isNull();
            });
        });
        payload->cleanup();
        state.counters["longest_main_thread_stall_ms"] = stall.longestMs;
        state.counters["total_ms"] = stall.totalMs;
        state.SetLabel(("longest stall in: " + stall.step).toStdString());
        fixture.picker->hidePicker();
    }
}
BENCHMARK(BM_ImportWithPickerOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

// Crafted backups of a few hundred kilobytes whose history.json inflates to
// about 250 MB: 0 = an item list of "0," (refused at its first element),
// 1 = minimal item records far past the cap (refused at the first one too
// many), 2 = 20,000 records of 12.5 KB each, within the cap, read for a
// history of 50 (only those it could keep are built). The peak is the
// process's highest resident memory during the read, above where it stood.
void BM_ReadCraftedBackup(benchmark::State& state)
{
    QTemporaryDir dir;
    DiagnosticLogger::shared().setLogDirectory(dir.path());
    QDir().mkpath(dir.filePath("tmp"));
    const int shape = int(state.range(0));
    const qsizetype target = 255LL << 20;
    {
        QByteArray json = R"({"format_version":1,"exported_from":"Quorvane 1","exported_at":"2025-03-01T09:30:00Z",)"
                          R"("quickPins":[],"snippets":[],"items":[)";
        json.reserve(target + 4096);
        const QByteArray head = R"({"id":")";
        const QByteArray tail = R"(","content":"","preview":"","timestamp":"2025-03-01T09:30:00Z","isImage":false,)"
                                R"("isFile":false,"isCode":false,"isMerged":false,"mergedCount":0,"isMarkdown":false})";
        const QByteArray text(12500, 'w');
        for (qsizetype i = 0; json.size() < target; ++i) {
            if (i)
                json += ',';
            if (shape == 0) {
                json += '0';
            } else if (shape == 1) {
                json += head + "0B8E2F4A-1C2D-4E5F-8A9B-0C1D2E3F4A50" + tail;
            } else {
                if (i == HistoryManifest::maxRecords) {
                    json.chop(1);
                    break;
                }
                json += head + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1()
                        + R"(","content":")" + text + R"(","preview":"w","timestamp":"2025-03-01T09:30:00Z",)"
                        + R"("isImage":false,"isFile":false,"isCode":false,"isMerged":false,"mergedCount":0,)"
                        + R"("isMarkdown":false})";
            }
        }
        json += "]}";
        const QString zip = dir.filePath("crafted.zip");
        if (!test::writeZip(zip, {{"history.json", json}})) {
            state.SkipWithError("zip not written");
            return;
        }
        QFile in(zip), out(dir.filePath("crafted.qvhistory"));
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        out.write(HistoryArchive::fileHeader({}) + in.readAll());
    }
    ExtractionLimits limits;
    if (shape == 2)
        limits.keepNewestItems = 100; // a history of 50, holding 50
    bool refused = false;
    qsizetype built = 0;
    double peak = 0;
    for (auto _ : state) {
        const double before = procStatusMiB("VmRSS:");
        resetPeakResident();
        auto outcome = HistoryArchive::read(dir.filePath("crafted.qvhistory"), QString(), dir.filePath("tmp"), nullptr,
                                            limits);
        peak = procStatusMiB("VmHWM:") - before;
        refused = std::holds_alternative<HistoryArchive::ArchiveError>(outcome);
        if (auto* payload = std::get_if<HistoryImportPayload>(&outcome)) {
            built = payload->items.size();
            payload->cleanup();
        }
    }
    state.counters["file_KB"] = double(QFileInfo(dir.filePath("crafted.qvhistory")).size()) / 1024.0;
    state.counters["peak_MiB"] = peak;
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["items_built"] = double(built);
}
BENCHMARK(BM_ReadCraftedBackup)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A backup of a few hundred kilobytes holding one text of the given size in
// MB: lines with an order number, an address, a phone number, a date and a
// link, as a log or an export a user copies whole. The whole import as the
// user meets it (the read on a worker, the merge on the main thread, the
// history saved), with the process's highest resident memory above where
// it stood, the time to the saved history and the main thread's longest
// stall.
bool writeOneTextBackup(const QString& path, qsizetype megabytes)
{
    const qsizetype target = megabytes * 1000 * 1000;
    QByteArray json = R"({"format_version":1,"exported_from":"Quorvane 1","exported_at":"2025-03-01T09:30:00Z",)"
                      R"("quickPins":[],"snippets":[],"items":[{"id":"0B8E2F4A-1C2D-4E5F-8A9B-0C1D2E3F4A50",)"
                      R"("content":")";
    json.reserve(target + 4096);
    const qsizetype textStart = json.size();
    for (qsizetype line = 0; json.size() - textStart < target; ++line)
        json += "Order " + QByteArray::number(line) + " shipped to " + QByteArray::number(line % 977)
                + " Elm Street, call +1 555 01" + QByteArray::number(line % 89)
                + " on 2025-03-01, see https://example.com/o/" + QByteArray::number(line) + "\\n";
    json += R"(","preview":"Order 0","timestamp":"2025-03-01T09:30:00Z","isImage":false,"isFile":false,)"
            R"("isCode":false,"isMerged":false,"mergedCount":0,"isMarkdown":false}]})";
    const QString zip = path + ".zip";
    if (!test::writeZip(zip, {{"history.json", json}}))
        return false;
    json = QByteArray();
    QFile in(zip), out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    out.write(HistoryArchive::fileHeader({}) + in.readAll());
    in.close();
    return QFile::remove(zip);
}

void BM_ImportOneLargeText(benchmark::State& state)
{
    QTemporaryDir dir;
    DiagnosticLogger::shared().setLogDirectory(dir.path());
    QDir().mkpath(dir.filePath("tmp"));
    const QString backup = dir.filePath("one-text.qvhistory");
    if (!writeOneTextBackup(backup, state.range(0))) {
        state.SkipWithError("backup not written");
        return;
    }
    double peak = 0, readPeak = 0, readMs = 0, mergeMs = 0, stallMs = 0;
    qsizetype imported = 0;
    QString longestStep;
    for (auto _ : state) {
        QTemporaryDir profile;
        ImportTarget target(profile.path());
        const double before = procStatusMiB("VmRSS:");
        resetPeakResident();
        QElapsedTimer whole;
        whole.start();
        bench::StallMeter meter;
        {
            std::optional<HistoryImportPayload> payload = readOnWorker(meter, [&] {
                return HistoryArchive::read(backup, QString(), dir.filePath("tmp"));
            });
            readMs = double(whole.elapsed());
            readPeak = procStatusMiB("VmHWM:") - before;
            if (!payload) {
                state.SkipWithError("read failed");
                return;
            }
            mergeMs = double(target.mergeAndAdopt(*payload, meter).callMs);
            payload->cleanup();
        }
        // The save runs on the writer's thread; the meter keeps the main
        // thread's loop turning meanwhile.
        QFuture<void> saved = QtConcurrent::run([&] { target.store->waitForHistoryWrites(); });
        const bench::StallMeter::Result stall = meter.runUntil([&] { return saved.isFinished(); });
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
        peak = procStatusMiB("VmHWM:") - before;
        stallMs = stall.longestMs;
        longestStep = stall.step;
        imported = target.store->items().size();
    }
    state.counters["file_KB"] = double(QFileInfo(backup).size()) / 1024.0;
    state.counters["peak_MiB"] = peak;
    state.counters["read_peak_MiB"] = readPeak;
    state.counters["read_ms"] = readMs;
    state.counters["merge_on_main_thread_ms"] = mergeMs;
    state.counters["longest_main_thread_stall_ms"] = stallMs;
    state.counters["items_imported"] = double(imported);
    state.SetLabel(("longest stall in: " + longestStep).toStdString());
}
BENCHMARK(BM_ImportOneLargeText)->Arg(20)->Arg(250)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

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

int main(int argc, char** argv) { return quorvane::bench::runOffscreenWindows(argc, argv); }

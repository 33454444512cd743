// How long the main thread stands still while the history is saved, with a
// 200 MB text in it: each save rewrites more than 200 MB, which must happen
// off the main thread. A timer ticking every 5 ms on the main thread
// records the longest gap between its ticks while saves follow each other.
//
// How soon a short copy reaches the disk with a 250 MB text in the
// history: made right after the huge copy, and later, once that is saved.
//
// And what one save of the history file costs beyond the items it writes:
// the peak of resident memory above what was resident before it (the
// kernel's high-water mark, reset just before the save), and its time, for
// one 250 MB text and for 10,000 ordinary items.
#include "support/OffscreenBenchMain.h"
#include "support/QuietStore.h"
#include "support/Screenshots.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/stat.h>

using namespace quorvane;

namespace {

void BM_MainThreadStallWhileSavingA200MBText(benchmark::State& state)
{
    ManualClock clock;
    bench::QuietStore::Options options;
    options.clock = &clock;
    options.delayedSaves = true;
    bench::QuietStore quiet(options);
    ClipboardManager& store = quiet.store;

    ClipboardItem large = ClipboardItem::makeText(QStringLiteral("0123456789").repeated(20 * 1000 * 1000));
    store.setItems({large});
    // What one save costs, all of which the main thread used to wait for.
    QElapsedTimer oneSave;
    oneSave.start();
    store.flushPendingSave();
    state.counters["one_save_ms"] = double(oneSave.elapsed());

    qint64 longestGapMs = 0;
    int saves = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
        });
        // A new copy every 100 ms, each one 2 s later than the last as far
        // as the store can tell: every copy makes a save due at once.
        QTimer copier;
        copier.setInterval(100);
        int copies = 0;
        QObject::connect(&copier, &QTimer::timeout, [&] {
            clock.advance(2100);
            QList<ClipboardItem> list = store.items();
            list.prepend(ClipboardItem::makeText(QStringLiteral("copy %1").arg(++copies)));
            store.setItems(list);
        });
        QEventLoop loop;
        QTimer::singleShot(8000, &loop, &QEventLoop::quit);
        sinceTick.start();
        ticker.start();
        copier.start();
        loop.exec();
        saves += copies;
        store.flushPendingSave();
    }
    state.counters["longest_stall_ms"] = double(longestGapMs);
    state.counters["copies"] = saves;
}
BENCHMARK(BM_MainThreadStallWhileSavingA200MBText)->Unit(benchmark::kSecond)->Iterations(1);

// The history file's identity on disk, which each save's rename changes.
ino_t historyInode(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Whether the newest record of the history on disk holds `text`: the
// first bytes of the file are enough, however long the rest.
bool newestSaved(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(256).contains(text);
}

// Argument 0: the short copy comes right after the huge one; 1: once the
// huge one is on disk. The time from handing the list over until the
// history file holds the short copy, polled every millisecond.
void BM_ShortCopyReachesTheDiskBesideA250MBText(benchmark::State& state)
{
    bench::QuietStore quiet;
    ClipboardManager& store = quiet.store;
    const QString path = quiet.dir.filePath(QStringLiteral("ClipboardHistory/history.json"));
    const ClipboardItem huge = ClipboardItem::makeText(QStringLiteral("0123456789").repeated(25 * 1000 * 1000));
    double ms = 0;
    int n = 0;
    for (auto _ : state) {
        store.setItems({huge});
        store.saveClipboardHistory();
        if (state.range(0) == 1)
            store.waitForHistoryWrites();
        const QByteArray text = QByteArray("short copy ") + QByteArray::number(++n);
        QList<ClipboardItem> list = store.items();
        list.prepend(ClipboardItem::makeText(QString::fromLatin1(text)));
        QElapsedTimer sinceCopy;
        sinceCopy.start();
        store.setItems(list);
        store.saveClipboardHistory();
        for (ino_t seen = 0; !newestSaved(path, text);) {
            // Read again only once a save put a new file in place.
            while (historyInode(path) == seen)
                QThread::msleep(1);
            seen = historyInode(path);
        }
        ms = double(sinceCopy.nsecsElapsed()) / 1e6;
        store.waitForHistoryWrites();
    }
    state.counters["copy_on_disk_ms"] = ms;
}
BENCHMARK(BM_ShortCopyReachesTheDiskBesideA250MBText)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The highest resident size since the last reset, in MiB.
double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Starts the high-water mark again from the present resident size.
void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

QList<ClipboardItem> historyToSave(int kind)
{
    QList<ClipboardItem> items;
    if (kind == 0) {
        items.append(ClipboardItem::makeText(QStringLiteral("0123456789").repeated(25 * 1000 * 1000)));
        return items;
    }
    for (int i = 0; i < 10000; ++i) {
        ClipboardItem item = ClipboardItem::makeText(
            QStringLiteral("Copied text %1: the quick brown fox jumps over the lazy dog. ").arg(i).repeated(1 + i % 4));
        item.sourceApp = QStringLiteral("Editor");
        item.sourceWindowTitle = QStringLiteral("Document %1 \u2014 Editor").arg(i % 13);
        items.append(item);
    }
    return items;
}

// Argument 0: one 250 MB text; 1: 10,000 ordinary texts.
void BM_HistoryFileSavePeak(benchmark::State& state)
{
    QTemporaryDir root;
    DiagnosticLogger::shared().setLogDirectory(root.filePath(QStringLiteral("log")));
    HistoryFile file(root.filePath(QStringLiteral("ClipboardHistory")));
    const QList<ClipboardItem> items = historyToSave(int(state.range(0)));
    double extraMiB = 0;
    double saveMs = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = quorvane::bench::residentMiB();
        resetPeakResident();
        QElapsedTimer saving;
        saving.start();
        HistoryFile::SaveResult result = file.save(items);
        // A long text goes to a file of its own on a thread of its own,
        // which the next save names: both are part of the cost.
        if (result.textsWriting > 0) {
            file.waitForTexts();
            result = file.save(items);
        }
        saveMs = double(saving.nsecsElapsed()) / 1e6;
        extraMiB = peakResidentMiB() - before;
        if (!result.historyWritten)
            state.SkipWithError("the history was not written");
    }
    state.counters["peak_extra_MiB"] = extraMiB;
    state.counters["save_ms"] = saveMs;
    state.counters["file_MiB"] = double(QFileInfo(file.historyPath()).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_HistoryFileSavePeak)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreen(argc, argv); }

// The board library as a heavy user has it: 50 boards holding 1,000 items,
// 200 of them images with their asset files; how long it takes to load at
// start-up and to save after a change. And the archive of a 100 MB board:
// exporting it, and importing it as a new board.
//
// Then a library of 542,488 items over 272 boards, as the GUI thread meets
// it: the start (the library made), the time until every board is there,
// and the quit (the last change on disk, the library gone) after one board
// was renamed and after nothing changed.
#include "boards/BoardArchive.h"
#include "boards/BoardLibraryFile.h"
#include "boards/BoardStore.h"
#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"
#include "support/OffscreenBenchMain.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace quorvane;

namespace {

constexpr int boardCount = 50;
constexpr int itemCount = 1000;
constexpr int imageCount = 200;

QByteArray picture(int seed)
{
    QImage image(800, 500, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    image.fill(QColor::fromHsv(seed * 11 % 360, 140, 220));
    QPainter p(&image);
    for (int i = 0; i < 60; ++i)
        p.fillRect(QRect(random.bounded(800), random.bounded(500), random.bounded(10, 300), random.bounded(10, 200)),
                   QColor::fromRgb(random.generate()));
    p.end();
    return bench::png(image);
}

// One library on disk shared by the library benchmarks.
struct SavedLibrary {
    QTemporaryDir root;
    QString dir = root.filePath(QStringLiteral("Boards"));

    SavedLibrary()
    {
        DiagnosticLogger::shared().setLogDirectory(root.filePath(QStringLiteral("log")));
        BoardStore library(dir);
        QList<Board> boards;
        int images = 0;
        for (int b = 0; b < boardCount; ++b) {
            Board board;
            board.name = QStringLiteral("Board %1").arg(b);
            board.createdAt = board.updatedAt = QDateTime::currentDateTimeUtc();
            board.accentColor = b % 3 ? std::nullopt : std::optional(BoardAccentColor::teal);
            for (int i = 0; i < itemCount / boardCount; ++i) {
                BoardItem item;
                if (i % 5 == 0 && images < imageCount) {
                    const auto saved = library.saveAssetData(board.id, picture(images++), QStringLiteral("png"));
                    item.type = BoardItemType::image;
                    item.label = QStringLiteral("Image %1").arg(i + 1);
                    item.assetFilename = saved->filename;
                    item.fileSize = saved->size;
                    item.mimeType = QStringLiteral("image/png");
                } else {
                    item.content = QStringLiteral("Prepared answer number %1 with a few sentences in it. ").repeated(1 + i % 6).arg(i);
                    item.label = item.content.left(40);
                }
                board.items.append(item);
            }
            boards.append(board);
        }
        library.setBoards(boards);
        library.persist();
    }
    static SavedLibrary& shared()
    {
        static SavedLibrary library;
        return library;
    }
};

void BM_LoadLibrary(benchmark::State& state)
{
    SavedLibrary& saved = SavedLibrary::shared();
    for (auto _ : state) {
        BoardStore library(saved.dir);
        if (library.boards().size() != boardCount)
            state.SkipWithError("the library did not load whole");
        benchmark::DoNotOptimize(library.boards());
    }
}
BENCHMARK(BM_LoadLibrary)->Unit(benchmark::kMillisecond);

// A rename, and the whole list encoded and written by the writer thread.
void BM_SaveLibrary(benchmark::State& state)
{
    SavedLibrary& saved = SavedLibrary::shared();
    BoardStore library(saved.dir);
    const QUuid id = library.boards().first().id;
    int n = 0;
    for (auto _ : state) {
        library.rename(id, QStringLiteral("Renamed %1").arg(++n));
        library.drain();
    }
}
BENCHMARK(BM_SaveLibrary)->Unit(benchmark::kMillisecond);

// How long the main thread is held by a change: the writer does the rest.
void BM_ChangeOnTheMainThread(benchmark::State& state)
{
    SavedLibrary& saved = SavedLibrary::shared();
    BoardStore library(saved.dir);
    const QUuid id = library.boards().first().id;
    int n = 0;
    for (auto _ : state)
        library.rename(id, QStringLiteral("Renamed %1").arg(++n));
    library.drain();
}
BENCHMARK(BM_ChangeOnTheMainThread)->Unit(benchmark::kMicrosecond);

// A 100 MB board: five 16 MB videos and twenty 1 MB pictures.
struct BigBoard {
    QTemporaryDir root;
    QString assets = root.filePath(QStringLiteral("assets"));
    QString archive = root.filePath(QStringLiteral("big.qvboard"));
    Board board;

    BigBoard()
    {
        board.name = QStringLiteral("Big");
        QDir().mkpath(assets + QLatin1Char('/') + uuidText(board.id));
        QRandomGenerator random(7);
        auto addFile = [&](const QString& extension, qint64 size, BoardItemType type) {
            QByteArray bytes(size, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
            BoardItem item;
            item.type = type;
            item.label = QStringLiteral("asset");
            item.assetFilename = uuidText(QUuid::createUuid()) + QLatin1Char('.') + extension;
            item.fileSize = size;
            QFile f(assets + QLatin1Char('/') + uuidText(board.id) + QLatin1Char('/') + *item.assetFilename);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            board.items.append(item);
        };
        for (int i = 0; i < 5; ++i)
            addFile(QStringLiteral("mp4"), 16 << 20, BoardItemType::video);
        for (int i = 0; i < 20; ++i)
            addFile(QStringLiteral("png"), 1 << 20, BoardItemType::image);
        BoardArchive::exportBoard(board, assets, archive);
    }
    static BigBoard& shared()
    {
        static BigBoard big;
        return big;
    }
};

void BM_ExportBoard100MB(benchmark::State& state)
{
    BigBoard& big = BigBoard::shared();
    const QString destination = big.root.filePath(QStringLiteral("export.qvboard"));
    for (auto _ : state) {
        if (BoardArchive::exportBoard(big.board, big.assets, destination))
            state.SkipWithError("export failed");
    }
    state.SetBytesProcessed(state.iterations() * 100LL * 1024 * 1024);
}
BENCHMARK(BM_ExportBoard100MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportBoard100MB(benchmark::State& state)
{
    BigBoard& big = BigBoard::shared();
    QTemporaryDir target;
    BoardStore library(target.filePath(QStringLiteral("Boards")));
    for (auto _ : state) {
        const auto outcome = BoardArchive::importBoard(big.archive, library);
        const auto* result = std::get_if<BoardArchive::ImportResult>(&outcome);
        if (!result || result->assetsCarried != 25)
            state.SkipWithError("import failed");
        state.PauseTiming();
        if (result)
            library.deleteBoard(result->savedBoard.id);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * 100LL * 1024 * 1024);
}
BENCHMARK(BM_ImportBoard100MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// 542,488 items: 271 boards of 2,000 and one of 488, a tenth of them
// images (their files are not needed to load or save the list).
struct HeavyLibrary {
    static constexpr int itemTotal = 542488;
    static constexpr int perBoard = 2000;
    QTemporaryDir root;
    QString dir = root.filePath(QStringLiteral("Boards"));
    int boards = 0;

    HeavyLibrary()
    {
        DiagnosticLogger::shared().setLogDirectory(root.filePath(QStringLiteral("log")));
        QList<Board> list;
        for (int made = 0; made < itemTotal; ++boards) {
            Board board;
            board.name = QStringLiteral("Board %1").arg(boards);
            board.createdAt = board.updatedAt = QDateTime::currentDateTimeUtc();
            for (int i = 0; i < perBoard && made < itemTotal; ++i, ++made) {
                BoardItem item;
                if (i % 10 == 0) {
                    item.type = BoardItemType::image;
                    item.label = QStringLiteral("Image %1").arg(i + 1);
                    item.assetFilename = uuidText(QUuid::createUuid()) + QStringLiteral(".png");
                    item.fileSize = 120000 + i;
                    item.mimeType = QStringLiteral("image/png");
                } else {
                    item.content = QStringLiteral("Prepared answer %1 with a sentence or two in it. ").repeated(1 + i % 3).arg(i);
                    item.label = item.content.left(40);
                }
                board.items.append(item);
            }
            list.append(board);
        }
        QDir().mkpath(dir);
        BoardLibraryFile::write(dir + QStringLiteral("/boards.json"), BoardLibraryFile::encode(list), nullptr);
    }
    static HeavyLibrary& shared()
    {
        static HeavyLibrary library;
        return library;
    }
};

// The start: what the GUI thread spends making the library.
void BM_HeavyLibraryStart(benchmark::State& state)
{
    HeavyLibrary& heavy = HeavyLibrary::shared();
    for (auto _ : state) {
        auto library = std::make_unique<BoardStore>(heavy.dir);
        state.PauseTiming();
        if (library->boards().size() != heavy.boards)
            state.SkipWithError("the library did not load whole");
        library.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HeavyLibraryStart)->Unit(benchmark::kMillisecond)->Iterations(3);

// From the start until every board is there, wherever it is read.
void BM_HeavyLibraryReady(benchmark::State& state)
{
    HeavyLibrary& heavy = HeavyLibrary::shared();
    for (auto _ : state) {
        auto library = std::make_unique<BoardStore>(heavy.dir);
        if (library->boards().size() != heavy.boards)
            state.SkipWithError("the library did not load whole");
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HeavyLibraryReady)->Unit(benchmark::kMillisecond)->Iterations(3);

// The quit after a board was renamed (range 1) or after nothing changed
// (0): the last change on disk, as the program waits for it before it
// ends (it leaves the list for the system to take back).
void BM_HeavyLibraryQuit(benchmark::State& state)
{
    HeavyLibrary& heavy = HeavyLibrary::shared();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<BoardStore>(heavy.dir);
        const QUuid id = library->boards().at(library->boards().size() / 2).id;
        state.ResumeTiming();
        if (state.range(0))
            library->rename(id, QStringLiteral("Renamed %1").arg(++n));
        library->drain();
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
    state.counters["file_mb"] = double(QFileInfo(heavy.dir + QStringLiteral("/boards.json")).size()) / 1e6;
}
BENCHMARK(BM_HeavyLibraryQuit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return quorvane::bench::runOffscreen(argc, argv); }

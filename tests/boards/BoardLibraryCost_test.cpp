// What a long board library costs the GUI thread at start and at quit: the
// list is read on a thread of its own while the program starts, and a save
// encodes only the boards that changed, copying the records of the others
// from the file as they stand, so that the last change waited for at quit
// costs what changed rather than the whole library.
#include "BoardFixture.h"
#include "HeldFile.h"
#include "boards/BoardLibraryFile.h"

#include <QSignalSpy>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class BoardLibraryCost : public BoardFixture {
protected:
    QList<Board> someBoards(int count)
    {
        QList<Board> boards;
        for (int b = 0; b < count; ++b) {
            Board board;
            board.name = QStringLiteral("Board %1").arg(b);
            board.createdAt = board.updatedAt = clock.now();
            board.isPinned = b == 1;
            for (int i = 0; i < 3; ++i)
                board.items.append(textItem(QStringLiteral("text %1 of board %2").arg(i).arg(b)));
            // What a record's end is looked for past: brackets, commas and
            // quotes within its texts.
            board.items.append(textItem(QStringLiteral("\"quoted\" {braces}, [brackets], a \\ and \\\" \u00e9\n\t]},")));
            boards.append(board);
        }
        return boards;
    }
    // No library open, and its folder without a file.
    void closeLibrary()
    {
        session.reset();
        library.reset();
        QDir().mkpath(libraryDir());
        QFile::remove(libraryFile());
    }
    // The library folder holding `bytes` as its file, and no library open.
    void replaceLibraryFile(const QByteArray& bytes)
    {
        closeLibrary();
        ASSERT_TRUE(BoardLibraryFile::write(libraryFile(), bytes, nullptr));
    }
    QByteArray fileNow() const
    {
        QFile f(libraryFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(BoardLibraryCost, TheLibraryIsReadOffTheGuiThreadAndSweptOnceItIsIn)
{
    const QList<Board> boards = someBoards(3);
    closeLibrary();
    const QString orphan = libraryDir() + QStringLiteral("/assets/") + uuidText(QUuid::createUuid());
    const QUuid openBoard = QUuid::createUuid();
    QDir().mkpath(orphan);
    QDir().mkpath(libraryDir() + QStringLiteral("/assets/") + uuidText(openBoard));

    HeldFileOnItsThread held(libraryFile(), BoardLibraryFile::encode(boards));
    ASSERT_TRUE(held.made());
    library = std::make_unique<BoardStore>(libraryDir(), &clock);
    EXPECT_FALSE(held.unasked()) << "the library was read on the GUI thread as it was made";
    EXPECT_FALSE(library->isLoaded());
    QSignalSpy loaded(library.get(), &BoardStore::loaded);
    library->sweepOrphanAssetFoldersOnceLoaded([openBoard] { return QSet<QUuid>{openBoard}; });
    EXPECT_TRUE(QFileInfo(orphan).isDir()) << "nothing is swept before the library is in";

    held.handOver();
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
    EXPECT_TRUE(library->isLoaded());
    EXPECT_EQ(library->loadWaits(), 0) << "the GUI thread waited for the reading";
    EXPECT_EQ(library->boards(), boards);
    EXPECT_FALSE(QFileInfo(orphan).isDir());
    EXPECT_TRUE(QFileInfo(assetDir(openBoard)).isDir());
}

// A change made before the list is in waits for the rest of the reading and
// joins the boards read, which the file then keeps as well.
TEST_F(BoardLibraryCost, AChangeBeforeTheLibraryIsInJoinsWhatIsRead)
{
    const QList<Board> boards = someBoards(4);
    closeLibrary();
    {
        HeldFileOnItsThread held(libraryFile(), BoardLibraryFile::encode(boards));
        ASSERT_TRUE(held.made());
        library = std::make_unique<BoardStore>(libraryDir(), &clock);
        held.handOver();
        addBoard(QStringLiteral("Made at once"));
        EXPECT_TRUE(library->isLoaded());
        EXPECT_LE(library->loadWaits(), 1);
        ASSERT_EQ(library->boards().size(), boards.size() + 1);
        EXPECT_EQ(library->boards().mid(1), boards);
        library->drain();
    }
    const QList<Board> before = library->boards();
    openLibrary();
    EXPECT_EQ(library->boards(), before);
}

// The program quits while the list is still being read: the reading stops,
// and what little was read never replaces the file.
TEST_F(BoardLibraryCost, AQuitWhileTheLibraryIsReadLeavesTheFileAsItWas)
{
    const QByteArray bytes = BoardLibraryFile::encode(someBoards(400));
    ASSERT_NO_FATAL_FAILURE(replaceLibraryFile(bytes));
    library = std::make_unique<BoardStore>(libraryDir(), &clock);
    library->stopReading();
    EXPECT_TRUE(library->isLoaded());
    addBoard(QStringLiteral("After the quit"));
    library->drain();
    EXPECT_EQ(fileNow(), bytes);
    EXPECT_EQ(library->written().encoded + library->written().copied, 0);
}

// Each change, made to a library read from a file of 40 boards: the boards
// it touched are encoded, the rest copied, and the file reads exactly as a
// whole encoding of the list would.
TEST_F(BoardLibraryCost, ASaveEncodesOnlyTheBoardsThatChanged)
{
    constexpr int count = 40;
    struct Case {
        const char* name;
        std::function<void(const QList<Board>&)> change;
        int encoded;
        int copied;
    };
    const Case cases[] = {
        {"rename", [this](const QList<Board>& b) { library->rename(b.at(7).id, "Renamed"); }, 1,
         count - 1},
        {"pin", [this](const QList<Board>& b) { library->togglePinned(b.at(20).id); }, 1, count - 1},
        {"items",
         [this](const QList<Board>& b) {
             library->update(b.at(39).id, b.at(39).name, {textItem("only this")});
         },
         1, count - 1},
        {"new board", [this](const QList<Board>&) { addBoard("New"); }, 1, count},
        {"delete", [this](const QList<Board>& b) { library->deleteBoard(b.at(0).id); }, 0, count - 1},
        {"reorder",
         [this](const QList<Board>& b) { library->reorderBoard(b.at(30).id, b.at(2).id); }, 0, count},
        // Another program wrote the file meanwhile: nothing of it is copied.
        {"file replaced",
         [this](const QList<Board>& b) {
             QList<Board> other = b;
             other.first().name = QStringLiteral("Written elsewhere");
             ASSERT_TRUE(BoardLibraryFile::write(libraryFile(), BoardLibraryFile::encode(other), nullptr));
             library->rename(b.at(3).id, "Renamed");
         },
         count, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Board> boards = someBoards(count);
        ASSERT_NO_FATAL_FAILURE(replaceLibraryFile(BoardLibraryFile::encode(boards)));
        openLibrary();
        ASSERT_EQ(library->boards(), boards);
        ASSERT_NO_FATAL_FAILURE(c.change(boards));
        library->drain();
        EXPECT_EQ(library->written().encoded, c.encoded);
        EXPECT_EQ(library->written().copied, c.copied);
        EXPECT_EQ(fileNow(), BoardLibraryFile::encode(library->boards()));
        const QList<Board> saved = library->boards();
        openLibrary();
        EXPECT_EQ(library->boards(), saved);
    }
}

// A board no change touched keeps its record as the file had it, however it
// was written; the next save after a save copies what that save wrote.
TEST_F(BoardLibraryCost, ARecordNoChangeTouchedStaysAsTheFileHadIt)
{
    const QByteArray kept =
        R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"Kept","items":[{"id":"2B4E28BA-2FA1-11D2-883F-0016D3CCA427","label":"a","content":"a"}],"createdAt":"2025-01-02T03:04:05Z","updatedAt":"2025-01-02T03:04:05Z"})";
    const QByteArray changed =
        R"({"id":"3B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"Changed","items":[],"createdAt":"2025-01-02T03:04:05Z","updatedAt":"2025-01-02T03:04:05Z"})";
    ASSERT_NO_FATAL_FAILURE(replaceLibraryFile("[" + changed + ",\n  " + kept + "]"));
    openLibrary();
    ASSERT_EQ(names(), (QStringList{"Changed", "Kept"}));
    const QUuid id = library->boards().first().id;

    library->rename(id, QStringLiteral("Renamed"));
    library->drain();
    EXPECT_TRUE(fileNow().contains(kept)) << fileNow().toStdString();
    EXPECT_FALSE(fileNow().contains(changed));
    library->rename(id, QStringLiteral("Renamed again"));
    library->drain();
    EXPECT_TRUE(fileNow().contains(kept));
    EXPECT_EQ(library->written().encoded, 2);
    EXPECT_EQ(library->written().copied, 2);
    openLibrary();
    EXPECT_EQ(names(), (QStringList{"Renamed again", "Kept"}));
}

} // namespace

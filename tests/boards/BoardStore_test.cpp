// The board library on disk: the list file and how it reads when damaged,
// the writer thread, the asset files, and the operations on the list.
#include "BoardFixture.h"
#include "FullDisk.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Adds what the list tests need on top of BoardFixture: planting a list file before a store reads
// it, finding copies that were set aside, and building a single board record. Tests call
// openLibrary() again to see what is read back from disk rather than what is held in memory.
class BoardLibrary : public BoardFixture {
protected:
    // The store is let go before the file is written, because closing it finishes its last save,
    // which could otherwise land on top of the planted bytes. Afterwards library is null until the
    // test calls openLibrary().
    void writeLibraryFile(const QByteArray& bytes)
    {
        library.reset();
        session.reset();
        // QFile does not create missing folders, and a store that has saved nothing may not have
        // made this one.
        QDir().mkpath(libraryDir());
        QFile f(libraryFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList asideFiles() const
    {
        // entryList() gives bare names, so callers put libraryDir() in front before opening one.
        return QDir(libraryDir()).entryList({QStringLiteral("boards.json.unreadable-*")}, QDir::Files);
    }
    // The extra text goes in right after updatedAt, so it must bring its own leading comma, as in
    // ,"accentColor":"magenta". Id and name are pasted in without escaping and must hold no quotes
    // or backslashes. The arg() call with several strings fills the places in one pass, so a "%1"
    // inside a name would stay as it is.
    static QByteArray boardJson(const QString& id, const QString& name, const QString& extra = {})
    {
        return QStringLiteral(R"({"id":"%1","name":"%2","items":[],"createdAt":"2025-01-02T03:04:05Z","updatedAt":"2025-01-02T03:04:05Z"%3})")
            .arg(id, name, extra)
            .toUtf8();
    }
};

// --- The list file ----------------------------------------------------------

TEST_F(BoardLibrary, BoardsComeBackAfterARestartInTheirOrder)
{
    BoardItem image = assetItem(QUuid::createUuid(), BoardItemType::image, "png", pngBytes());
    image.customLabel = "mine";
    const Board first = addBoard("First", {textItem("hello"), image});
    library->setAccentColor(first.id, BoardAccentColor::teal);
    addBoard("Second");
    // Taken after the colour change and the second board, so the comparison covers items, a custom
    // label, an accent colour and the order.
    const QList<Board> before = library->boards();
    openLibrary();
    EXPECT_EQ(library->boards(), before);
    // A new board goes to the top of the list, so the one added last comes first.
    EXPECT_EQ(names(), (QStringList{"Second", "First"}));
}

TEST_F(BoardLibrary, FileIsPrettyPrintedWithSortedKeysAndNoNulls)
{
    Board board = addBoard("B", {textItem("t")});
    library->togglePinned(board.id);
    const QString text = QString::fromUtf8(savedFile());
    EXPECT_TRUE(text.contains("\n")) << text.toStdString();
    // The whole text is searched, so neither the board's name nor its item may contain the word.
    EXPECT_FALSE(text.contains("null"));
    // A colour that is not set leaves its key out altogether instead of writing an empty value.
    EXPECT_FALSE(text.contains("accentColor"));
    // Board keys in ascending order, as they appear in the file.
    QStringList keys;
    // With four spaces a level, a board's brace stands at 4 and its keys at 8. Keys inside an item
    // lie deeper, so a quote does not follow their eighth space and they are not collected.
    // MultilineOption lets ^ match at the start of each line.
    const QRegularExpression key(QStringLiteral("^ {8}\"(\\w+)\":"), QRegularExpression::MultilineOption);
    for (auto it = key.globalMatch(text); it.hasNext();)
        keys << it.next().captured(1);
    EXPECT_EQ(keys, (QStringList{"createdAt", "id", "isPinned", "items", "name", "updatedAt"}));
    EXPECT_TRUE(text.contains(R"("isPinned": true)"));
}

TEST_F(BoardLibrary, NoFileIsAnEmptyLibraryAndNothingIsLogged)
{
    EXPECT_TRUE(library->boards().isEmpty());
    EXPECT_FALSE(log().contains("BOARD_LOAD"));
}

// The name becomes part of the test's name, where Google Test takes only letters, digits and
// underscores.
struct Unreadable {
    const char* name;
    QByteArray bytes;
};

// WithParamInterface is used because BoardLibrary is already a test fixture; TestWithParam would
// bring in a second testing::Test base.
class UnreadableLibraryFile : public BoardLibrary, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableLibraryFile, IsMovedAsideBeforeAnySaveAndNeverOverwritten)
{
    writeLibraryFile(GetParam().bytes);
    openLibrary();
    EXPECT_TRUE(library->boards().isEmpty());
    EXPECT_TRUE(log().contains("BOARD_LOAD_FAILED")) << log().toStdString();
    EXPECT_TRUE(log().contains("movedAside=yes"));
    const QStringList aside = asideFiles();
    // Must stop the test on failure, since aside.first() below needs an entry.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QRegularExpression("^boards\\.json\\.unreadable-\\d{8}-\\d{6}$").match(aside.first()).hasMatch());

    // This save has to create a fresh list file. Comparing the set-aside copy byte for byte
    // afterwards shows that neither the move nor the save altered it.
    addBoard("New");
    EXPECT_TRUE(savedFile().contains("\"New\""));
    QFile kept(libraryDir() + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), GetParam().bytes);
}

// The cases are JSON cut off in the middle, valid JSON whose root is an object instead of a list,
// and bytes that are no text. The last one needs its length of 3, because its first byte is zero
// and a plain C string would end there, leaving an empty array.
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableLibraryFile,
                         ::testing::Values(Unreadable{"NotJson", "[{\"id\": "}, Unreadable{"NotAList", "{\"boards\": []}"},
                                           Unreadable{"Binary", QByteArray("\x00\xff\x10", 3)}),
                         [](const auto& info) { return std::string(info.param.name); });

// A save killed at its rename leaves a whole copy of the list beside it;
// the next start removes it and logs it. The user's own copy stays.
TEST_F(BoardLibrary, OpeningRemovesWhatAKilledSaveLeft)
{
    addBoard("Kept");
    // The list is written on another thread, and QFile::copy() merely returns false when its
    // source is not there yet.
    library->drain();
    QFile::copy(libraryFile(), QDir(libraryDir()).filePath(QStringLiteral(".boards.json.quorvane-save-AbCdEf")));
    QFile::copy(libraryFile(), libraryFile() + QStringLiteral(".backup"));
    openLibrary();
    EXPECT_EQ(names(), QStringList{"Kept"});
    // On Unix a name with a leading dot is hidden and is listed only with QDir::Hidden. Without
    // that flag the check would pass even if the leftover were still there.
    EXPECT_EQ(QDir(libraryDir()).entryList({QStringLiteral("*boards.json*")}, QDir::Files | QDir::Hidden),
              (QStringList{"boards.json", "boards.json.backup"}));
    EXPECT_TRUE(log().contains("SAVE_LEFTOVER_REMOVED | file=.boards.json.quorvane-save-AbCdEf")) << log().toStdString();
}

TEST_F(BoardLibrary, OneBadRecordIsDroppedAndCountedWhileTheOthersLoad)
{
    const QString badId = "2B4E28BA-2FA1-11D2-883F-0016D3CCA427";
    // The colour is the only thing that sets the second record apart in form from its neighbours,
    // so it alone causes the drop.
    const QByteArray file = "[" + boardJson("1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "Good") + ","
                            + boardJson(badId, "Bad", R"(,"accentColor":"magenta")") + ","
                            + boardJson("3B4E28BA-2FA1-11D2-883F-0016D3CCA427", "Also good") + "]";
    writeLibraryFile(file);
    // The dropped board's files are still on disk.
    QDir().mkpath(libraryDir() + "/assets/" + badId);
    openLibrary();
    EXPECT_EQ(names(), (QStringList{"Good", "Also good"}));
    EXPECT_TRUE(log().contains("BOARD_LOAD_PARTIAL")) << log().toStdString();
    EXPECT_TRUE(log().contains("dropped=1"));
    // The file as it was is kept aside, and the dropped board's folder
    // survives the start-up sweep.
    ASSERT_EQ(asideFiles().size(), 1);
    QFile kept(libraryDir() + "/" + asideFiles().first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), file);
    // The empty argument means no session holds a board open. The bad board is not in the list
    // either, yet its folder has to stay, because the user may still recover the record from the
    // copy kept aside.
    library->sweepOrphanAssetFolders({});
    EXPECT_TRUE(QFileInfo(libraryDir() + "/assets/" + badId).isDir());
    // Also on later starts, once the list file no longer names it.
    addBoard("Saved since");
    // The save just made wrote the list without the bad record, so this start reads a file with
    // nothing wrong in it. What protects the folder now has to come from somewhere other than the
    // list.
    openLibrary();
    EXPECT_FALSE(QString::fromUtf8(savedFile()).contains(badId));
    // The sweep returns how many folders it removed.
    EXPECT_EQ(library->sweepOrphanAssetFolders({}), 0);
    EXPECT_TRUE(QFileInfo(libraryDir() + "/assets/" + badId).isDir());
}

TEST_F(BoardLibrary, UnreadableFileLeavesEveryAssetFolderInPlace)
{
    writeLibraryFile("not json");
    QDir().mkpath(libraryDir() + "/assets/1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    openLibrary();
    // With no list to go by, each folder would look like an orphan. The sweep must take an
    // unreadable list as "unknown", not as "no boards", or one damaged file would cost the user
    // the assets too.
    EXPECT_EQ(library->sweepOrphanAssetFolders({}), 0);
    EXPECT_TRUE(QFileInfo(libraryDir() + "/assets/1B4E28BA-2FA1-11D2-883F-0016D3CCA427").isDir());
}

TEST_F(BoardLibrary, TheFileEndsHoldingTheLastSave)
{
    const Board board = addBoard("One");
    // The renames follow one another without a drain, so saves can pile up behind the writer
    // thread. The counter ends at 19, and an older save finishing late would show up as a lower
    // number.
    for (int i = 0; i < 20; ++i)
        library->rename(board.id, QStringLiteral("Name %1").arg(i));
    const QJsonArray saved = QJsonDocument::fromJson(savedFile()).array();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.at(0).toObject().value("name").toString(), "Name 19");
}

TEST_F(BoardLibrary, TheLastWriteIsOnDiskWhenTheLibraryCloses)
{
    addBoard("Before quit");
    library.reset(); // as at quit: no drain asked for by hand
    // Opened directly, since there is no store left to ask.
    QFile f(libraryFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Before quit"));
}

TEST_F(BoardLibrary, AFailedWriteIsLoggedAnnouncedAndTheListStays)
{
    // The spy has to be in place before the save that fails, or the signal could go by unseen.
    QSignalSpy failed(library.get(), &BoardStore::saveFailed);
    // mkpath() makes a folder named boards.json itself, so the finished list cannot be put there.
    QDir().mkpath(libraryFile()); // a folder where the file should go
    addBoard("Kept");
    library->drain();
    EXPECT_TRUE(log().contains("BOARD_PERSIST_FAILED"));
    EXPECT_EQ(names(), QStringList{"Kept"});
    // The signal may have come in already, or may need the event loop to run first. The count is
    // looked at before waiting, because wait() reports only a further signal and would run out its
    // 30 seconds if the one signal were already counted.
    EXPECT_TRUE(failed.count() == 1 || failed.wait(30000));
}

TEST_F(BoardLibrary, ADiskThatFillsUpLeavesTheLastWholeFile)
{
    addBoard("Small");
    const QByteArray before = savedFile();
    QSignalSpy failed(library.get(), &BoardStore::saveFailed);
    {
        // Leaves room for the present file and 64 bytes more, while the next board's name alone
        // takes 4000 characters, so the new list cannot fit. The drain belongs inside this block,
        // so that the write meets the limit before it is lifted.
        FileSizeLimit limit(before.size() + 64);
        addBoard(QString(4000, 'n'));
        library->drain();
    }
    // The old list is intact to the byte: a save that breaks off part way must not touch the file
    // it was going to replace.
    EXPECT_EQ(savedFile(), before);
    ASSERT_TRUE(failed.count() == 1 || failed.wait(30000));
    // The signal's first argument is a text giving the reason.
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
}

TEST_F(BoardLibrary, AnUnreadableFileIsReportedWithWhereItWent)
{
    writeLibraryFile("{ broken");
    openLibrary();
    // Stops the test when there is no path, because the lines below dereference it.
    ASSERT_TRUE(library->keptAsidePath());
    EXPECT_TRUE(QFileInfo::exists(*library->keptAsidePath()));
    EXPECT_TRUE(library->keptAsidePath()->contains("boards.json.unreadable-"));
}

// --- Asset files ------------------------------------------------------------

struct AssetCopyCase {
    const char* source;
    const char* expectedSuffix; // of the stored name after the UUID
    // Without the dot, and in the source's own case.
    const char* loggedExt;
};

// The fixture is BoardLibrary with a parameter, so the cases share its helpers and its log.
class AssetCopies : public BoardLibrary, public ::testing::WithParamInterface<AssetCopyCase> {};

TEST_P(AssetCopies, TheCopyIsNamedByANewIdAndTheSourceExtension)
{
    // No board with this id is in the list; a file can be saved before its board is.
    const QUuid boardId = QUuid::createUuid();
    // Five bytes, which is the size expected in the result and in the log line.
    const QString source = writeFile(GetParam().source, "12345");
    const auto saved = saveAsset(boardId, source);
    ASSERT_TRUE(saved);
    // The id takes 36 characters, capital hex digits and hyphens. The suffix is escaped because
    // its dot would otherwise match any character. Only the last extension counts, so
    // "report.final.pdf" ends in ".pdf", and a source without one ends right after the id, with no
    // dot.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F-]{36}") + QRegularExpression::escape(GetParam().expectedSuffix) + "$")
                    .match(saved->filename)
                    .hasMatch())
        << saved->filename.toStdString();
    EXPECT_EQ(saved->size, 5);
    EXPECT_EQ(assetFiles(boardId), QStringList{saved->filename});
    EXPECT_TRUE(log().contains(QStringLiteral("BOARD_ASSET_SAVED | boardID=%1 ext=%2 size=5").arg(uuidText(boardId), GetParam().loggedExt)))
        << log().toStdString();
}

// The cases go by index, since their file names contain dots, which a test name may not.
INSTANTIATE_TEST_SUITE_P(Cases, AssetCopies,
                         ::testing::Values(AssetCopyCase{"report.final.pdf", ".pdf", "pdf"},
                                           AssetCopyCase{"noextension", "", ""},
                                           AssetCopyCase{"clip.MOV", ".MOV", "MOV"}),
                         [](const auto& info) { return std::to_string(info.index); });

// A copy keeps its source's mode; in the library a file or folder of the
// user's is theirs alone, and so is a duplicate board's folder.
TEST_F(BoardLibrary, CopiedFilesAndFoldersAreTheUsersAlone)
{
    // Lets group and others read. A folder gets the execute bits as well, without which it could
    // not be entered, even by its owner.
    const auto openTo = [](const QString& path, bool folder) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther
                                        | (folder ? QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                                  : QFileDevice::Permissions()));
    };
    // In Qt's permission flags the group's bits are 0x0070 and those of others 0x0007, so the mask
    // drops the owner's. Read for both would give 0x0044, and 0 means the owner alone has access.
    const auto othersMay = [](const QString& path) { return int(QFileInfo(path).permissions() & 0x0077); };
    const QString file = writeFile("shared.pdf", "%PDF");
    openTo(file, false);
    const QString picture = writeFile("album/inner/a.png", "png");
    const QString album = dir.path() + "/outside/album";
    for (const QString& folder : {album, album + "/inner"})
        openTo(folder, true);
    openTo(picture, false);

    const Board board = addBoard("Copies");
    const auto savedFile = saveAsset(board.id, file);
    const auto savedFolder = saveAsset(board.id, album);
    ASSERT_TRUE(savedFile && savedFolder);
    const QString copiedFolder = assetPath(board.id, savedFolder->filename);
    // Checks each level of the copy, down to a file inside a subfolder, since tightening only the
    // top would leave the inner modes as they came from the source.
    for (const QString& path : {assetDir(board.id), assetPath(board.id, savedFile->filename), copiedFolder,
                                copiedFolder + "/inner", copiedFolder + "/inner/a.png"})
        EXPECT_EQ(othersMay(path), 0) << path.toStdString();

    // A folder an earlier version left open is not copied open.
    openTo(assetDir(board.id), true);
    openTo(assetPath(board.id, savedFile->filename), false);
    // The source board's folder and file were just opened up again, so the duplicate cannot pass
    // by inheriting tight modes.
    const std::optional<Board> copy = duplicateBoard(board.id);
    ASSERT_TRUE(copy);
    EXPECT_EQ(othersMay(assetDir(copy->id)), 0);
    EXPECT_EQ(othersMay(assetPath(copy->id, savedFile->filename)), 0);
}

TEST_F(BoardLibrary, AMissingSourceIsTheLibrarysOwnErrorAndMakesNoFolder)
{
    const QUuid boardId = QUuid::createUuid();
    FileError error;
    EXPECT_FALSE(saveAsset(boardId, dir.path() + "/nothing-here.png", &error));
    EXPECT_EQ(error.logText(), "BoardStore 1");
    EXPECT_EQ(error.message, "Source file does not exist");
    // The source has to be checked before the board's folder is made, or a failed save would leave
    // an empty folder behind.
    EXPECT_FALSE(QFileInfo::exists(assetDir(boardId)));
}

TEST_F(BoardLibrary, DataWithoutExtensionEndsInADot)
{
    // An empty extension still gets its dot here, unlike a copied file that has none, whose name
    // stops after the id.
    const auto saved = library->saveAssetData(QUuid::createUuid(), "x", QString());
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->filename.endsWith('.'));
}

TEST_F(BoardLibrary, PruningRemovesOnlyWhatNoItemOfTheStoredBoardNames)
{
    const QUuid id = QUuid::createUuid();
    const BoardItem kept = assetItem(id, BoardItemType::image, "png", pngBytes());
    // The returned item is dropped on purpose: the file is on disk, but nothing in the board names
    // it.
    assetItem(id, BoardItemType::file, "pdf", "orphan");
    Board board;
    board.id = id;
    board.name = "B";
    board.items = {kept};
    // The board is added with an id chosen beforehand, so the files saved above already lie in its
    // folder.
    library->addNewBoard(board);
    library->pruneOrphanAssets(id);
    EXPECT_EQ(assetFiles(id), QStringList{*kept.assetFilename});

    // A folder no stored board owns is left alone.
    const QUuid stranger = QUuid::createUuid();
    assetItem(stranger, BoardItemType::file, "txt", "x");
    // An unknown id has no items to compare with. Treating that as "nothing is used" would empty
    // the folder, so pruning must do nothing.
    library->pruneOrphanAssets(stranger);
    EXPECT_EQ(assetFiles(stranger).size(), 1);
}

TEST_F(BoardLibrary, AssetNamesThatLeaveTheirFolderAreRefusedAndLogged)
{
    const QUuid id = QUuid::createUuid();
    const QString victim = writeFile("victim.txt", "keep me");
    // From the asset folder, "../../../outside/victim.txt" names the file above.
    const QString climbing = "../../../outside/victim.txt";
    // The board's folder must exist for ".." to be followed out of it.
    QDir().mkpath(assetDir(id));
    // Shows that the climbing path really reaches the victim, so its survival below is due to the
    // refusal and not to a path that leads nowhere.
    ASSERT_TRUE(QFileInfo::exists(assetDir(id) + "/" + climbing));
    // Besides the climb: the folder itself, its parent, an empty name, a backslash and a zero
    // character. Each must be refused and logged once, which gives the six counted below.
    for (const QString& name : {climbing, QString("."), QString(".."), QString(), QString("a\\b"), QString("a") + QChar(0)})
        library->deleteAsset(id, name);
    EXPECT_TRUE(QFileInfo::exists(victim));
    EXPECT_EQ(log().count("BOARD_ASSET_NAME_UNSAFE"), 6);
    EXPECT_FALSE(library->assetFilePath(id, climbing, "read"));
    // Only the name is judged. No A.png has been saved, yet a path is returned.
    EXPECT_TRUE(library->assetFilePath(id, "A.png", "read"));
}

TEST_F(BoardLibrary, StartUpSweepsFoldersOfNoStoredBoardAndNoOpenSession)
{
    const Board stored = addBoard("Stored");
    // The session's working board is not in the stored list, so the sweep can know of it only
    // through the set passed in.
    const QUuid open = session->workingBoardId();
    const QUuid gone = QUuid::createUuid();
    for (const QUuid& id : {stored.id, open, gone})
        assetItem(id, BoardItemType::file, "txt", "x");
    QDir().mkpath(libraryDir() + "/assets/stray-folder");
    // Two go: the folder of the id nobody holds, and stray-folder, whose name is not an id at all.
    // The stored board's folder and the open one stay.
    EXPECT_EQ(library->sweepOrphanAssetFolders({open}), 2);
    EXPECT_TRUE(QFileInfo(assetDir(stored.id)).isDir());
    EXPECT_TRUE(QFileInfo(assetDir(open)).isDir());
    EXPECT_FALSE(QFileInfo::exists(assetDir(gone)));
    EXPECT_TRUE(log().contains("BOARD_ASSETS_SWEPT | count=2"));
}

TEST_F(BoardLibrary, TouchingAnUnknownBoardSavesNothing)
{
    library->touchUsed(QUuid::createUuid());
    library->drain();
    // Nothing was saved earlier in this test, so a missing file proves that the call wrote
    // nothing.
    EXPECT_FALSE(QFileInfo::exists(libraryFile()));
    const Board board = addBoard("B");
    // Moves time on, so that the new stamp differs from the one set when the board was made.
    clock.advance(60'000);
    library->touchUsed(board.id);
    EXPECT_EQ(library->boards().first().updatedAt, clock.now());
}

// --- Operations on the list ---------------------------------------------------

struct NameCase {
    // Serves two suites. In CopyNames the base is the name of the board being duplicated; in
    // ImportNames it is the name asked for. The existing boards are added first in both.
    const char* name;
    QStringList existing;
    QString base;
    QString expected; // "*" at the end: eight characters of an id in parentheses
};

// Both ends are included: numbered("Work (", 2, 4, ")") gives "Work (2)", "Work (3)" and "Work
// (4)". A start above the end gives an empty list.
QStringList numbered(const QString& prefix, int from, int to, const QString& suffix = {})
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << prefix + QString::number(n) + suffix;
    return out;
}

class CopyNames : public BoardLibrary, public ::testing::WithParamInterface<NameCase> {};

TEST_P(CopyNames, DuplicatesGetTheFirstFreeCopyName)
{
    for (const QString& name : GetParam().existing)
        addBoard(name);
    const Board source = addBoard(GetParam().base);
    const auto copy = duplicateBoard(source.id);
    ASSERT_TRUE(copy);
    // The star is cut off and the rest is matched literally, including the space before the
    // parenthesis. The eight hex digits change from run to run, so only their form can be checked.
    if (GetParam().expected.endsWith('*'))
        EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(GetParam().expected.chopped(1)) + "\\([0-9A-F]{8}\\)$")
                        .match(copy->name)
                        .hasMatch())
            << copy->name.toStdString();
    else
        EXPECT_EQ(copy->name, GetParam().expected);
}

// The first copy has no number and the second gets 2. Names compare by exact case, and " copy" is
// added to the whole name, so a copy of "Notes copy" is "Notes copy copy". In the last case the
// plain copy name and 2 to 1000 make a thousand taken names, after which part of an id ends the
// search.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyNames,
    ::testing::Values(NameCase{"Free", {}, "Notes", "Notes copy"},
                      NameCase{"Taken", {"Notes copy"}, "Notes", "Notes copy 2"},
                      NameCase{"OtherCaseDoesNotBlock", {"notes copy"}, "Notes", "Notes copy"},
                      NameCase{"CopyOfACopy", {}, "Notes copy", "Notes copy copy"},
                      NameCase{"AllThousandTaken", QStringList{"Notes copy"} + numbered("Notes copy ", 2, 1000), "Notes",
                               "Notes copy *"}),
    [](const auto& info) { return std::string(info.param.name); });

class ImportNames : public BoardLibrary, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ImportNames, ANameInUseGetsTheFirstFreeNumber)
{
    for (const QString& name : GetParam().existing)
        addBoard(name);
    const QString name = library->uniqueName(GetParam().base);
    if (GetParam().expected.endsWith('*'))
        EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(GetParam().expected.chopped(1)) + "\\([0-9A-F]{8}\\)$")
                        .match(name)
                        .hasMatch());
    else
        EXPECT_EQ(name, GetParam().expected);
}

// A free name comes back untouched, spaces included, because names are compared as they are,
// without trimming or folding case. With "Work" and "Work (2)" in use the answer is "Work (3)";
// once the numbers to 1000 are gone, an id takes the number's place.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportNames,
    ::testing::Values(NameCase{"Free", {"Other"}, "Work", "Work"},
                      NameCase{"TwoTaken", {"Work", "Work (2)"}, "Work", "Work (3)"},
                      NameCase{"CaseCounts", {"Work"}, "work", "work"},
                      NameCase{"SpacesCount", {"Work"}, "  Work  ", "  Work  "},
                      NameCase{"AllTaken", QStringList{"Work"} + numbered("Work (", 2, 1000, ")"), "Work", "Work *"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardLibrary, RenameTrimsRefusesBlankNamesAndCountsPerceivedCharacters)
{
    const Board board = addBoard("Old");
    clock.advance(1000);
    // White space alone trims to nothing, and the old name stays.
    library->rename(board.id, " \n\t ");
    EXPECT_EQ(names(), QStringList{"Old"});
    library->rename(board.id, QStringLiteral("  Caf\u00E9 \u2708\uFE0F \n"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Caf\u00E9 \u2708\uFE0F")});
    EXPECT_EQ(library->boards().first().updatedAt, clock.now());
    // The name counts as C, a, f, é, a space and the plane. The plane is two code points, U+2708
    // and U+FE0F, seen as one character, so QString::size() would give 7.
    EXPECT_TRUE(log().contains("nameLen=6")) << log().toStdString();
}

TEST_F(BoardLibrary, ADuplicateIsANewUnpinnedBoardAtTheTopWithItsOwnFiles)
{
    const QUuid id = QUuid::createUuid();
    BoardItem image = assetItem(id, BoardItemType::image, "png", pngBytes());
    image.customLabel = "label";
    Board source;
    source.id = id;
    source.name = "Source";
    source.items = {textItem("t"), image};
    source.accentColor = BoardAccentColor::red;
    source.isPinned = true;
    library->addNewBoard(source);
    // Puts another board above the source, so finding the copy first shows that it goes to the top
    // of the list and not beside its source.
    addBoard("Other");
    clock.advance(5000);

    const auto copy = duplicateBoard(id);
    ASSERT_TRUE(copy);
    EXPECT_EQ(library->boards().first(), *copy);
    EXPECT_FALSE(copy->isPinned);
    EXPECT_FALSE(copy->accentColor);
    EXPECT_EQ(copy->createdAt, clock.now());
    ASSERT_EQ(copy->items.size(), 2);
    // Items get new ids but keep their file names, which cannot clash because each board has its
    // own asset folder. Custom labels are not carried over.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copy->items[i].id, source.items[i].id);
        EXPECT_EQ(copy->items[i].assetFilename, source.items[i].assetFilename);
        EXPECT_FALSE(copy->items[i].customLabel);
    }
    // Deleting the source leaves the copy's file.
    library->deleteBoard(id);
    EXPECT_FALSE(QFileInfo::exists(assetDir(id)));
    EXPECT_TRUE(QFileInfo::exists(assetPath(copy->id, *image.assetFilename)));
    EXPECT_FALSE(log().contains("BOARD_DUPLICATE_ASSETS_FAILED"));
}

TEST_F(BoardLibrary, UpdateWritesNameAndItemsOrRefusesABlankName)
{
    const Board board = addBoard("B", {textItem("a")});
    EXPECT_FALSE(library->update(board.id, "  ", {}));
    EXPECT_FALSE(library->update(QUuid::createUuid(), "Name", {}));
    // A refused update must change nothing: the empty item list passed with the blank name has not
    // cleared the board.
    EXPECT_EQ(library->boards().first().items.size(), 1);
    // The items are replaced as a whole, not merged, so an empty list clears the board.
    const auto updated = library->update(board.id, " Renamed ", {});
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->name, "Renamed");
    EXPECT_TRUE(updated->items.isEmpty());
}

// Source and target are places in the starting order A, B, C, P, counted from 0.
struct ReorderCase {
    const char* name;
    int source;
    int target;
    QStringList expected;
    bool logged;
};

class Reorder : public BoardLibrary, public ::testing::WithParamInterface<ReorderCase> {};

TEST_P(Reorder, MovesToTheTargetsPlaceWithinItsPinGroup)
{
    // A, B, C unpinned; P pinned at the end.
    const Board p = addBoard("P");
    library->togglePinned(p.id);
    const Board c = addBoard("C");
    const Board b = addBoard("B");
    const Board a = addBoard("A");
    const QList<QUuid> ids{a.id, b.id, c.id, p.id};
    library->reorderBoard(ids[GetParam().source], ids[GetParam().target]);
    EXPECT_EQ(names(), GetParam().expected);
    EXPECT_EQ(log().contains("BOARD_LIST_REORDER"), GetParam().logged);
}

// The moved board ends at the index its target had. A onto C takes A out, leaving B, C, and puts
// it back at 2: B, C, A. C onto A gives C, A, B. A move onto itself or to a board with another pin
// state changes nothing and logs nothing.
INSTANTIATE_TEST_SUITE_P(Cases, Reorder,
                         ::testing::Values(ReorderCase{"TowardsTheEnd", 0, 2, {"B", "C", "A", "P"}, true},
                                           ReorderCase{"TowardsTheFront", 2, 0, {"C", "A", "B", "P"}, true},
                                           ReorderCase{"OntoItself", 1, 1, {"A", "B", "C", "P"}, false},
                                           ReorderCase{"AcrossThePin", 0, 3, {"A", "B", "C", "P"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardLibrary, PinKeepsTimeAndPlaceAndAnUnchangedColourWritesNothing)
{
    addBoard("Second");
    const Board board = addBoard("First");
    const QDateTime before = library->boards().first().updatedAt;
    // Without this step a changed stamp could equal the old one and go unnoticed.
    clock.advance(1000);
    library->togglePinned(board.id);
    EXPECT_EQ(library->boards().first().updatedAt, before);
    EXPECT_EQ(names(), (QStringList{"First", "Second"}));

    library->setAccentColor(board.id, BoardAccentColor::green);
    // Setting the same colour again must stop before the log line, so the count below stays at
    // one.
    library->setAccentColor(board.id, BoardAccentColor::green);
    EXPECT_EQ(log().count("BOARD_ACCENT_SET"), 1);
    library->setAccentColor(board.id, std::nullopt);
    EXPECT_TRUE(log().contains("color=none"));
}

} // namespace

// Board archives: what an export writes, an export and import round trip,
// and hand-made archives that try to reach outside the library or bring in
// what is not a plain file, each refused or its items skipped.
#include "BoardFixture.h"
#include "CraftedZip.h"
#include "FullDisk.h"
#include "boards/BoardArchive.h"
#include "platform/SafeArchive.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <zip.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

QJsonObject itemJson(const QString& label, const std::optional<QString>& assetFilename = std::nullopt,
                     const QString& type = "file")
{
    QJsonObject item{{"id", uuidText(QUuid::createUuid())}, {"label", label}, {"content", ""}, {"type", type}};
    if (assetFilename)
        item.insert("assetFilename", *assetFilename);
    else
        item.insert("type", "text");
    return item;
}

QByteArray manifestJson(const QJsonArray& items, const QString& name = "Crafted", qint64 version = 1,
                        const QJsonObject& extraBoardKeys = {})
{
    QJsonObject board{{"name", name}, {"items", items}};
    for (auto it = extraBoardKeys.begin(); it != extraBoardKeys.end(); ++it)
        board.insert(it.key(), it.value());
    QJsonObject root{{"format_version", version},
                     {"exported_from", "Quorvane 1.0"},
                     {"exported_at", "2026-01-31T09:05:00Z"},
                     {"board", board}};
    return QJsonDocument(root).toJson();
}

// A manifest of `count` one-word text items.
QByteArray manifestOfTexts(qsizetype count)
{
    QJsonArray items;
    for (qsizetype i = 0; i < count; ++i)
        items.append(itemJson(QStringLiteral("t%1").arg(i)));
    return manifestJson(items, "Many");
}

// Every file below `root`, relative to it.
QStringList filesBelow(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

class BoardArchiveTest : public BoardFixture {
protected:
    void SetUp() override
    {
        // Stands for everything outside the library a hostile archive might
        // want to reach: the folder above the library holds it.
        sentinel = writeFile("sentinel.txt", "untouched");
        outsideBefore = filesBelow(dir.path() + "/outside");
    }

    QString archivePath(const QString& name = "board.qvboard") const
    {
        QDir().mkpath(dir.path() + "/archives");
        return dir.path() + "/archives/" + name;
    }

    QString craft(const QList<ZipEntry>& entries, const QString& name = "crafted.qvboard")
    {
        QDir().mkpath(dir.path() + "/archives");
        const QString path = archivePath(name);
        EXPECT_TRUE(writeZip(path, entries));
        return path;
    }

    std::variant<BoardArchive::ImportResult, BoardArchive::ImportError> import(const QString& path)
    {
        return BoardArchive::importBoard(path, *library);
    }

    BoardArchive::ImportResult imported(const QString& path)
    {
        auto outcome = import(path);
        if (auto* error = std::get_if<BoardArchive::ImportError>(&outcome)) {
            ADD_FAILURE() << error->description().toStdString();
            return {};
        }
        return std::get<BoardArchive::ImportResult>(outcome);
    }

    BoardArchive::ImportError refused(const QString& path)
    {
        auto outcome = import(path);
        if (!std::holds_alternative<BoardArchive::ImportError>(outcome)) {
            ADD_FAILURE() << "the archive was imported";
            return {BoardArchive::ImportError::Kind::saveFailed, {}};
        }
        return std::get<BoardArchive::ImportError>(outcome);
    }

    // Nothing reached past the library: the folder beside it is as it was,
    // and the library's assets are only those of its boards.
    void expectNothingWrittenOutside()
    {
        // A save of the list under way has its temporary file beside it.
        library->drain();
        EXPECT_EQ(filesBelow(dir.path() + "/outside"), outsideBefore);
        QFile f(sentinel);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "untouched");
        QStringList allowed;
        for (const Board& board : library->boards()) {
            allowed << "assets/" + uuidText(board.id);
            for (const BoardItem& item : board.items)
                if (item.assetFilename)
                    allowed << "assets/" + uuidText(board.id) + "/" + *item.assetFilename;
        }
        for (const QString& file : filesBelow(libraryDir())) {
            if (file == "assets" || file == "boards.json" || file.startsWith("boards.json"))
                continue;
            EXPECT_TRUE(allowed.contains(file)) << file.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/escape.txt"));
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Boards/escape.txt"));
    }

    QString sentinel;
    QStringList outsideBefore;
};

// --- Export -----------------------------------------------------------------------

TEST_F(BoardArchiveTest, ExportWritesTheManifestAndOneFilePerAsset)
{
    QCoreApplication::setApplicationVersion("2.5");
    const QUuid id = QUuid::createUuid();
    Board board;
    board.id = id;
    board.name = "Notes";
    board.items = {textItem("hello"), assetItem(id, BoardItemType::image, "png", pngBytes())};
    library->addNewBoard(board);

    ASSERT_FALSE(BoardArchive::exportBoard(board, library->assetsBaseDirectory(), archivePath()));
    auto reader = SafeArchiveReader::open(archivePath());
    ASSERT_TRUE(reader);
    QByteArray json;
    ASSERT_EQ(reader->read("board.json", 1 << 20, &json), SafeArchiveReader::Status::ok);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(root.keys(), (QStringList{"board", "exported_at", "exported_from", "format_version"}));
    EXPECT_EQ(root.value("exported_from").toString(), "Quorvane 2.5");
    EXPECT_EQ(root.value("format_version").toInt(), 1);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(root.value("exported_at").toString()).hasMatch());
    const QJsonObject payload = root.value("board").toObject();
    EXPECT_EQ(payload.keys(), (QStringList{"isPinned", "items", "name"})); // no colour, pin always
    EXPECT_EQ(payload.value("items").toArray().size(), 2);
    SafeArchiveReader::Entry entry;
    EXPECT_EQ(reader->find("assets/", &entry), SafeArchiveReader::Status::ok);
    EXPECT_EQ(entry.kind, SafeArchiveReader::EntryKind::directory);
    QByteArray png;
    EXPECT_EQ(reader->read("assets/" + *board.items[1].assetFilename, 1 << 20, &png), SafeArchiveReader::Status::ok);
    EXPECT_EQ(png, pngBytes());
    EXPECT_TRUE(log().contains("BOARD_EXPORT | id=" + uuidText(id) + " items=2"));
}

TEST_F(BoardArchiveTest, MissingAndSharedFilesAreLoggedAndEveryItemStays)
{
    const QUuid id = QUuid::createUuid();
    BoardItem gone = assetItem(id, BoardItemType::file, "pdf", "gone");
    QFile::remove(assetPath(id, *gone.assetFilename));
    BoardItem shared = assetItem(id, BoardItemType::file, "txt", "shared");
    BoardItem twin = shared;
    twin.id = QUuid::createUuid();
    BoardItem climbing = textItem("climbing");
    climbing.type = BoardItemType::file;
    climbing.assetFilename = "../../../outside/sentinel.txt";
    Board board;
    board.id = id;
    board.name = "Holes";
    board.items = {gone, shared, twin, climbing};
    ASSERT_FALSE(BoardArchive::exportBoard(board, library->assetsBaseDirectory(), archivePath()));
    EXPECT_TRUE(log().contains("BOARD_EXPORT_ASSET_MISSING | filename=" + *gone.assetFilename));
    EXPECT_TRUE(log().contains("BOARD_EXPORT_ASSET_COPY_FAILED | error=posix 17 filename=" + *shared.assetFilename));
    auto reader = SafeArchiveReader::open(archivePath());
    ASSERT_TRUE(reader);
    QByteArray json;
    reader->read("board.json", 1 << 20, &json);
    EXPECT_EQ(BoardArchive::Manifest::decode(json)->items.size(), 4);
    EXPECT_EQ(reader->find("assets/" + *gone.assetFilename), SafeArchiveReader::Status::missing);
    // The name that climbs out of the board's folder read nothing.
    EXPECT_TRUE(log().contains("BOARD_ASSET_NAME_UNSAFE | nameLen=29 use=export")) << log().toStdString();
    EXPECT_EQ(reader->entries().size(), 3); // board.json, assets/, the shared file
}

// The export says which items went without their file, by the names the
// user sees; a file two items share is in once and missing for neither.
TEST_F(BoardArchiveTest, ItemsExportedWithoutTheirFileAreNamed)
{
    const QUuid id = QUuid::createUuid();
    BoardItem gone = assetItem(id, BoardItemType::file, "pdf", "gone");
    gone.label = "report.pdf";
    gone.customLabel = "Q3 report";
    QFile::remove(assetPath(id, *gone.assetFilename));
    BoardItem folder = assetItem(id, BoardItemType::file, "dir", "x");
    folder.label = "photos";
    QFile::remove(assetPath(id, *folder.assetFilename));
    QDir().mkpath(assetPath(id, *folder.assetFilename));
    BoardItem shared = assetItem(id, BoardItemType::file, "txt", "shared");
    BoardItem twin = shared;
    twin.id = QUuid::createUuid();
    Board board;
    board.id = id;
    board.name = "Holes";
    board.items = {textItem("words"), gone, shared, twin, folder};
    QStringList withoutFile{"stale"};
    ASSERT_FALSE(BoardArchive::exportBoard(board, library->assetsBaseDirectory(), archivePath(), &withoutFile));
    EXPECT_EQ(withoutFile, (QStringList{"Q3 report", "photos"}));
}

// What an export writes, an import takes back: a file of any size (past
// the gigabyte a file once could not exceed) and a file of zeros, which
// deflates far beyond what an entry may expand. Both are stored as they
// are. The archive is readable by its owner alone unless asked otherwise.
TEST_F(BoardArchiveTest, EveryFileAnExportWritesComesBack)
{
    const QUuid id = QUuid::createUuid();
    const BoardItem zeros = assetItem(id, BoardItemType::file, "img", QByteArray(8 << 20, '\0'));
    BoardItem large = assetItem(id, BoardItemType::video, "bin", "start");
    {
        // Sparse: a gigabyte and a byte that costs no disk until copied.
        QFile file(assetPath(id, *large.assetFilename));
        ASSERT_TRUE(file.resize((qint64(1) << 30) + 1));
    }
    Board board;
    board.id = id;
    board.name = "Media";
    board.items = {zeros, large};
    library->addNewBoard(board);
    ASSERT_FALSE(BoardArchive::exportBoard(board, library->assetsBaseDirectory(), archivePath()));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(archivePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const auto result = imported(archivePath());
    EXPECT_EQ(result.itemsSkipped, 0);
    // The new board's folder is the user's alone, as its files are.
    EXPECT_EQ(QFileInfo(assetDir(result.savedBoard.id)).permissions() & 0x0077, 0);
    ASSERT_EQ(result.savedBoard.items.size(), 2);
    EXPECT_EQ(QFileInfo(assetPath(result.savedBoard.id, *result.savedBoard.items[0].assetFilename)).size(), 8 << 20);
    EXPECT_EQ(QFileInfo(assetPath(result.savedBoard.id, *result.savedBoard.items[1].assetFilename)).size(),
              (qint64(1) << 30) + 1);

    ASSERT_FALSE(BoardArchive::exportBoard(board, library->assetsBaseDirectory(), archivePath("shared.qvboard"),
                                           nullptr, SafeArchiveWriter::ownerOnly | QFileDevice::ReadGroup
                                                        | QFileDevice::ReadOther));
    ASSERT_EQ(::stat(QFile::encodeName(archivePath("shared.qvboard")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(BoardArchiveTest, AnExistingDestinationIsReplacedOnlyByAFinishedArchive)
{
    QDir().mkpath(dir.path() + "/archives");
    QFile old(archivePath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old file");
    old.close();
    Board board = addBoard("New", {textItem("x")});
    ASSERT_FALSE(BoardArchive::exportBoard(board, library->assetsBaseDirectory(), archivePath()));
    EXPECT_EQ(BoardArchive::peekName(archivePath()), "New");
    EXPECT_EQ(QDir(dir.path() + "/archives").entryList(QDir::Files | QDir::Hidden), QStringList{"board.qvboard"});

    // A destination that cannot be replaced is left exactly as it was.
    QDir().mkpath(archivePath("folder.qvboard") + "/inside");
    const auto error = BoardArchive::exportBoard(board, library->assetsBaseDirectory(), archivePath("folder.qvboard"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, BoardArchive::ExportError::Kind::moveFailed);
    EXPECT_TRUE(error->description().startsWith("Could not save the .qvboard file: "));
    EXPECT_TRUE(QFileInfo(archivePath("folder.qvboard") + "/inside").isDir());
    EXPECT_EQ(QDir(dir.path() + "/archives").entryList(QDir::Files | QDir::Hidden), QStringList{"board.qvboard"});
}

// --- Round trip -------------------------------------------------------------------

TEST_F(BoardArchiveTest, AnExportedBoardComesBackUnderANumberedNameWithItsFiles)
{
    const QUuid id = QUuid::createUuid();
    BoardItem image = assetItem(id, BoardItemType::image, "png", pngBytes());
    image.customLabel = "pic";
    image.mimeType = "image/png";
    BoardItem file = assetItem(id, BoardItemType::file, "pdf", "%PDF-1.4 body");
    Board board;
    board.id = id;
    board.name = "Trip";
    board.items = {textItem("words"), image, file};
    board.accentColor = BoardAccentColor::purple;
    board.isPinned = true;
    board.createdAt = board.updatedAt = clock.now();
    library->addNewBoard(board);
    ASSERT_FALSE(BoardArchive::exportBoard(board, library->assetsBaseDirectory(), archivePath()));

    const auto result = imported(archivePath());
    EXPECT_EQ(result.savedBoard.name, "Trip (2)");
    EXPECT_EQ(result.assetsCarried, 2);
    EXPECT_EQ(result.itemsSkipped, 0);
    EXPECT_EQ(library->boards().first(), result.savedBoard);
    const Board& copy = result.savedBoard;
    EXPECT_NE(copy.id, id);
    EXPECT_EQ(copy.accentColor, BoardAccentColor::purple);
    EXPECT_TRUE(copy.isPinned);
    ASSERT_EQ(copy.items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(copy.items[i].id, board.items[i].id);
        EXPECT_EQ(copy.items[i].label, board.items[i].label);
        EXPECT_EQ(copy.items[i].customLabel, board.items[i].customLabel);
    }
    EXPECT_NE(copy.items[1].assetFilename, image.assetFilename);
    EXPECT_TRUE(copy.items[1].assetFilename->endsWith(".png"));
    QFile copied(assetPath(copy.id, *copy.items[1].assetFilename));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), pngBytes());
    EXPECT_EQ(copy.items[2].fileSize, 13);
    EXPECT_TRUE(log().contains("BOARD_IMPORTED | count=3 id=" + uuidText(copy.id) + " nameLen=8"));
    EXPECT_TRUE(log().contains("BOARD_IMPORT | assets_carried=2 format_version=1 items=3 items_skipped=0 nameLen=8"))
        << log().toStdString();
    // Still there after a restart.
    openLibrary();
    EXPECT_EQ(names(), (QStringList{"Trip (2)", "Trip"}));
    expectNothingWrittenOutside();
}

TEST_F(BoardArchiveTest, TheSizeIsTheCopiedFilesNotTheManifestsClaim)
{
    QJsonObject item = itemJson("big", QString("a.bin"));
    item.insert("fileSize", 999999);
    const QString path = craft({{"board.json", manifestJson({item})}, {"assets/a.bin", "four"}});
    EXPECT_EQ(imported(path).savedBoard.items.first().fileSize, 4);
}

TEST_F(BoardArchiveTest, TextItemsLoseAssetFieldsAndSizesTheyCarried)
{
    QJsonObject item = itemJson("t");
    item.insert("mimeType", "text/plain");
    item.insert("fileSize", 5);
    const QString path = craft({{"board.json", manifestJson({item}, "Words", 0)}});
    const BoardItem kept = imported(path).savedBoard.items.first();
    EXPECT_FALSE(kept.mimeType || kept.fileSize);
}

// --- Hand-made archives -------------------------------------------------------------

TEST_F(BoardArchiveTest, ClimbingNamesAreReadOnlyFromTheArchivesOwnAssets)
{
    const QString path = craft({
        {"board.json", manifestJson({itemJson("climbs", QString("../../x.png"), "image"),
                                     itemJson("escapes", QString("../escape.txt")),
                                     itemJson("dots", QString("..")), itemJson("dot", QString(".")),
                                     itemJson("empty", QString("")), itemJson("backslash", QString("a\\..\\b"))})},
        {"assets/x.png", pngBytes()},
        {"../escape.txt", "out"},
        {"assets/../../escape.txt", "out"},
        {"../../outside/sentinel.txt", "overwritten"},
    });
    const auto result = imported(path);
    ASSERT_EQ(result.savedBoard.items.size(), 1);
    EXPECT_EQ(result.savedBoard.items.first().label, "climbs");
    EXPECT_EQ(result.itemsSkipped, 5);
    EXPECT_EQ(result.itemsRefused, 0);
    EXPECT_EQ(log().count("reason=unsafe_path"), 4) << log().toStdString();
    EXPECT_TRUE(log().contains("BOARD_IMPORT_ASSET_REJECTED | filename=escape.txt reason=not_regular_file"));
    expectNothingWrittenOutside();
}

TEST_F(BoardArchiveTest, AbsoluteNamesReachNothing)
{
    const QString target = dir.path() + "/outside/absolute.txt";
    const QString path = craft({{"board.json", manifestJson({itemJson("abs", target)})},
                                {target, "planted"},
                                {"/etc/quorvane-test-planted", "planted"}});
    const auto result = imported(path);
    EXPECT_TRUE(result.savedBoard.items.isEmpty());
    EXPECT_EQ(result.itemsSkipped, 1);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists("/etc/quorvane-test-planted"));
    expectNothingWrittenOutside();
}

TEST_F(BoardArchiveTest, SymbolicLinksAreNeverTaken)
{
    const QString path = craft({{"board.json", manifestJson({itemJson("link", QString("link.png"), "image"),
                                                             itemJson("plain", QString("plain.txt"))})},
                                {"assets/link.png", sentinel.toUtf8(), ZipEntry::Kind::symlink},
                                {"assets/plain.txt", "plain"}});
    const auto result = imported(path);
    ASSERT_EQ(result.savedBoard.items.size(), 1);
    EXPECT_EQ(result.savedBoard.items.first().label, "plain");
    EXPECT_TRUE(log().contains("BOARD_IMPORT_ASSET_REJECTED | filename=link.png reason=not_regular_file"));
    expectNothingWrittenOutside();
}

TEST_F(BoardArchiveTest, AnAssetsFolderThatIsALinkLeadsNowhere)
{
    const QString elsewhere = dir.path() + "/outside";
    const QString path = craft({{"assets", elsewhere.toUtf8(), ZipEntry::Kind::symlink},
                                {"board.json", manifestJson({itemJson("a", QString("a.txt"))})},
                                {"assets/a.txt", "regular entry"}});
    const auto result = imported(path);
    ASSERT_EQ(result.savedBoard.items.size(), 1);
    QFile copied(assetPath(result.savedBoard.id, *result.savedBoard.items.first().assetFilename));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "regular entry");
    expectNothingWrittenOutside();
}

// A small archive whose items all name one asset: once copied per item it
// wrote gigabytes. Every item now points at the one copy.
TEST_F(BoardArchiveTest, ItemsNamingOneAssetShareOneCopy)
{
    QJsonArray items;
    for (int i = 0; i < 50; ++i)
        items.append(itemJson(QString("copy %1").arg(i), QString("shared.pdf")));
    items.append(itemJson("other", QString("other.pdf")));
    const QByteArray body(300 * 1024, 'p');
    const QString path = craft({{"board.json", manifestJson(items)}, {"assets/shared.pdf", body},
                                {"assets/other.pdf", "%PDF"}});
    const auto result = imported(path);
    ASSERT_EQ(result.savedBoard.items.size(), 51);
    EXPECT_EQ(result.assetsCarried, 2);
    EXPECT_EQ(result.itemsSkipped, 0);
    const std::optional<QString> shared = result.savedBoard.items.first().assetFilename;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(result.savedBoard.items[i].assetFilename, shared) << i;
        EXPECT_EQ(result.savedBoard.items[i].fileSize, body.size()) << i;
    }
    EXPECT_EQ(filesBelow(assetDir(result.savedBoard.id)).size(), 2);
    expectNothingWrittenOutside();
}

// Removing one of the items that share a file from an unsaved board
// leaves the file to the others.
TEST_F(BoardArchiveTest, ASharedFileStaysUntilItsLastItemGoes)
{
    const BoardItem first = assetItem(session->workingBoardId(), BoardItemType::file, "pdf", "%PDF shared");
    BoardItem second = first;
    second.id = QUuid::createUuid();
    session->setItems({first, second});
    const QString file = assetPath(session->workingBoardId(), *first.assetFilename);
    session->remove(0);
    EXPECT_TRUE(QFileInfo::exists(file));
    session->remove(0);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// What an import writes is bounded by what each entry declares, checked as
// its bytes come, and by the room on the disk, never by how well a file
// compresses: a blank picture in a raw format and a log deflate a
// thousandfold and come back whole; an entry whose bytes run past or stop
// short of its declaration, and an archive that claims more than the disk
// has, leave nothing behind.
TEST_F(BoardArchiveTest, WhatAnImportWritesIsBoundedByTheDeclarationsAndTheDisk)
{
    QByteArray bmp;
    {
        QImage blank(1450, 1450, QImage::Format_RGB888);
        blank.fill(Qt::white);
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(blank.save(&buffer, "BMP"));
    }
    QByteArray logText;
    for (int i = 0; logText.size() < 9'000'000; ++i)
        logText += "2025-03-01 09:30:00 INFO request " + QByteArray::number(i % 10) + " served in 12 ms\n";
    QByteArray mixed(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < mixed.size(); ++i)
        mixed[i] = char((i * 7919) ^ (i >> 8));
    constexpr qint64 plenty = qint64(1) << 40;
    enum class Outcome { carried, refused, noSpace };
    const struct {
        const char* name;
        QByteArray data;
        bool stored;
        std::optional<quint32> declared; // patched into the archive
        qint64 free;                     // beyond the reserve
        std::optional<rlim_t> fileSizeLimit;
        Outcome outcome;
    } cases[] = {
        {"deflated blank BMP", bmp, false, {}, plenty, {}, Outcome::carried},
        {"deflated log", logText, false, {}, plenty, {}, Outcome::carried},
        {"stored entry", mixed, true, {}, plenty, {}, Outcome::carried},
        {"just fits the disk", logText, false, {}, logText.size(), {}, Outcome::carried},
        {"runs past its declared size", QByteArray(8 << 20, '\0'), false, 4096u, plenty, {}, Outcome::refused},
        {"stops short of its declared size", mixed, true, 0xC0000000u, plenty, {}, Outcome::refused},
        // Three gigabytes of zeros in a few kilobytes, against a disk with
        // one gigabyte to spare: refused before a byte is written.
        {"bomb larger than the disk", QByteArray(4096, '\0'), false, 0xC0000000u, qint64(1) << 30, {}, Outcome::noSpace},
        {"one byte more than the disk", logText, false, {}, logText.size() - 1, {}, Outcome::noSpace},
        // The disk fills while the file is copied.
        {"disk full under way", logText, false, {}, plenty, rlim_t(1) << 20, Outcome::refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = craft({{"board.json", manifestJson({itemJson("file", QString("f.bin")),
                                                                 itemJson("words")})},
                                    {"assets/f.bin", c.data, ZipEntry::Kind::file, false, c.stored}},
                                   QString::fromLatin1(c.name) + ".qvboard");
        if (c.declared)
            ASSERT_TRUE(declareSize(path, "assets/f.bin", *c.declared));
        std::variant<BoardArchive::PreparedImport, BoardArchive::ImportError> outcome =
            BoardArchive::ImportError{BoardArchive::ImportError::Kind::saveFailed, {}};
        {
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit)
                limit.emplace(*c.fileSizeLimit);
            outcome = BoardArchive::readArchive(path, library->assetsBaseDirectory(), [&](const QString&) {
                return std::optional<qint64>(BoardArchive::reservedFreeBytes + c.free);
            });
        }
        if (c.outcome == Outcome::noSpace) {
            ASSERT_TRUE(std::holds_alternative<BoardArchive::ImportError>(outcome));
            EXPECT_EQ(std::get<BoardArchive::ImportError>(outcome).kind, BoardArchive::ImportError::Kind::notEnoughSpace);
            EXPECT_TRUE(filesBelow(library->assetsBaseDirectory()).isEmpty());
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<BoardArchive::PreparedImport>(outcome));
        const auto& prepared = std::get<BoardArchive::PreparedImport>(outcome);
        if (c.outcome == Outcome::carried) {
            ASSERT_EQ(prepared.items.size(), 2);
            EXPECT_EQ(prepared.itemsSkipped, 0);
            QFile copied(assetPath(prepared.boardId, *prepared.items.first().assetFilename));
            ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
            EXPECT_TRUE(copied.readAll() == c.data);
            EXPECT_EQ(prepared.items.first().fileSize, c.data.size());
        } else {
            ASSERT_EQ(prepared.items.size(), 1);
            EXPECT_EQ(prepared.items.first().label, "words");
            EXPECT_EQ(prepared.itemsSkipped, 1);
            EXPECT_EQ(prepared.itemsRefused, 1) << "the file is there, so it is not reported missing";
            EXPECT_TRUE(QDir(assetDir(prepared.boardId)).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
        QDir(assetDir(prepared.boardId)).removeRecursively();
    }
    EXPECT_TRUE(log().contains("BOARD_IMPORT_ASSET_REJECTED | filename=f.bin reason=larger_than_declared"))
        << log().toStdString();
    expectNothingWrittenOutside();
}

// The disk's room is checked before anything is written; the import is
// refused with the sizes the user needs to know.
TEST_F(BoardArchiveTest, AnArchiveThatDoesNotFitTheDiskIsRefusedBeforeWriting)
{
    const QString path = craft({{"board.json", manifestJson({itemJson("a", QString("a.bin")),
                                                             itemJson("b", QString("a.bin"))})},
                                {"assets/a.bin", QByteArray(4096, 'x')}});
    struct Case {
        qint64 free;
        bool fits;
    };
    for (const Case c : {Case{BoardArchive::reservedFreeBytes + 4095, false},
                         Case{BoardArchive::reservedFreeBytes + 4096, true}}) {
        QString asked;
        const auto outcome = BoardArchive::readArchive(path, library->assetsBaseDirectory(), [&](const QString& at) {
            asked = at;
            return std::optional<qint64>(c.free);
        });
        EXPECT_EQ(asked, library->assetsBaseDirectory());
        if (c.fits) {
            EXPECT_EQ(std::get<BoardArchive::PreparedImport>(outcome).assetsCarried, 1);
            continue;
        }
        const auto& error = std::get<BoardArchive::ImportError>(outcome);
        EXPECT_EQ(error.kind, BoardArchive::ImportError::Kind::notEnoughSpace);
        EXPECT_TRUE(error.description().startsWith("There isn't enough free disk space to import this board"))
            << error.description().toStdString();
    }
    // The folder of the one import that fitted, with its one file.
    EXPECT_EQ(filesBelow(library->assetsBaseDirectory()).size(), 2);
}

TEST_F(BoardArchiveTest, EncryptedFoldersAndStrayEntriesAreLeftOut)
{
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        GTEST_SKIP() << "libzip was built without encryption";
    const QString path = craft({{"board.json", manifestJson({itemJson("secret", QString("s.txt")),
                                                             itemJson("folder", QString("d.png"))})},
                                {"assets/s.txt", "hidden", ZipEntry::Kind::file, true},
                                {"assets/d.png/", {}, ZipEntry::Kind::directory},
                                {"__MACOSX/assets/._s.txt", "resource fork"},
                                {"assets/._s.txt", "resource fork"}});
    const auto result = imported(path);
    EXPECT_TRUE(result.savedBoard.items.isEmpty());
    EXPECT_EQ(result.itemsSkipped, 2);
    EXPECT_EQ(result.itemsRefused, 1);
    EXPECT_TRUE(log().contains("filename=s.txt reason=encrypted"));
    EXPECT_TRUE(log().contains("filename=d.png reason=not_regular_file"));
    expectNothingWrittenOutside();
}

struct RefusedCase {
    const char* name;
    QList<ZipEntry> entries;
    BoardArchive::ImportError::Kind kind;
    const char* description; // its start
};

class RefusedArchive : public BoardArchiveTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedArchive, IsRefusedWithItsReasonAndLeavesNoTrace)
{
    addBoard("Existing");
    const QString path = craft(GetParam().entries);
    const BoardArchive::ImportError error = refused(path);
    EXPECT_EQ(error.kind, GetParam().kind);
    EXPECT_TRUE(error.description().startsWith(QString::fromUtf8(GetParam().description))) << error.description().toStdString();
    EXPECT_EQ(names(), QStringList{"Existing"});
    EXPECT_EQ(QDir(library->assetsBaseDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    expectNothingWrittenOutside();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedArchive,
    ::testing::Values(
        RefusedCase{"NoManifest", {{"assets/a.txt", "a"}}, BoardArchive::ImportError::Kind::manifestMissing,
                    "This file isn't a valid Quorvane board \u2014 it's missing its manifest."},
        RefusedCase{"ManifestIsALink", {{"board.json", "/etc/passwd", ZipEntry::Kind::symlink}},
                    BoardArchive::ImportError::Kind::manifestMissing, "This file isn't a valid"},
        RefusedCase{"FormatTwo", {{"board.json", manifestJson({}, "Future", 2)}}, BoardArchive::ImportError::Kind::formatTooNew,
                    "This board was exported from a newer Quorvane (format 2, this version supports 1).\n\nUpdate Quorvane to open it."},
        RefusedCase{"NotAManifest", {{"board.json", "{\"board\": 1}"}}, BoardArchive::ImportError::Kind::manifestDecodingFailed,
                    "The board manifest is corrupted: "},
        RefusedCase{"DateWithFraction",
                    {{"board.json", manifestJson({}).replace("09:05:00Z", "09:05:00.5Z")}},
                    BoardArchive::ImportError::Kind::manifestDecodingFailed, "The board manifest is corrupted: "},
        RefusedCase{"UnknownColour", {{"board.json", manifestJson({}, "C", 1, {{"accentColor", "magenta"}})}},
                    BoardArchive::ImportError::Kind::manifestDecodingFailed, "The board manifest is corrupted: "},
        RefusedCase{"HugeManifest", {{"board.json", QByteArray(17 * 1024 * 1024, ' ')}},
                    BoardArchive::ImportError::Kind::manifestDecodingFailed, "The board manifest is corrupted: "},
        RefusedCase{"OneItemPastTheLimit", {{"board.json", manifestOfTexts(BoardArchive::maxItems + 1)}},
                    BoardArchive::ImportError::Kind::unzipFailed,
                    "Could not read the .qvboard file.\n\nThis board holds 10"},
        RefusedCase{"BlankName",
                    {{"board.json", manifestJson({itemJson("a", QString("a.txt"))}, " \n ")}, {"assets/a.txt", "a"}},
                    BoardArchive::ImportError::Kind::saveFailed, "Could not save the imported board to your library."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardArchiveTest, ABoardOfExactlyTheItemLimitIsTaken)
{
    const QString path = craft({{"board.json", manifestOfTexts(BoardArchive::maxItems)}});
    EXPECT_EQ(imported(path).savedBoard.items.size(), BoardArchive::maxItems);
}

TEST_F(BoardArchiveTest, AFileThatIsNoZipCannotBeRead)
{
    QDir().mkpath(dir.path() + "/archives");
    QFile f(archivePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text, not an archive");
    f.close();
    const BoardArchive::ImportError error = refused(archivePath());
    EXPECT_EQ(error.kind, BoardArchive::ImportError::Kind::unzipFailed);
    EXPECT_TRUE(error.description().startsWith("Could not read the .qvboard file.\n\n"));
    EXPECT_FALSE(BoardArchive::peekName(archivePath()));
}

TEST_F(BoardArchiveTest, ANameThatClashesOnlyThroughSpacesIsStoredTrimmed)
{
    addBoard("Work");
    const QString path = craft({{"board.json", manifestJson({}, "  Work  ")}});
    EXPECT_EQ(imported(path).savedBoard.name, "Work");
    EXPECT_EQ(names(), (QStringList{"Work", "Work"}));
}

TEST_F(BoardArchiveTest, PeekingReadsTheNameEvenOfATooNewArchive)
{
    const QString path = craft({{"board.json", manifestJson({}, " Spaced ", 7)}});
    EXPECT_EQ(BoardArchive::peekName(path), " Spaced ");
    const QString huge = craft({{"board.json", QByteArray(17 * 1024 * 1024, ' ')}}, "huge.qvboard");
    EXPECT_FALSE(BoardArchive::peekName(huge));
}

TEST_F(BoardArchiveTest, AnImportFromAnotherThreadEntersTheBoardOnTheLibrarysThread)
{
    const QString path = craft({{"board.json", manifestJson({itemJson("t")}, "Threaded")}});
    std::optional<std::variant<BoardArchive::ImportResult, BoardArchive::ImportError>> outcome;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        outcome = BoardArchive::importBoard(path, *library);
        done = true;
    });
    // This thread serves the library's part of the import meanwhile.
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(std::holds_alternative<BoardArchive::ImportResult>(*outcome));
    EXPECT_EQ(names(), QStringList{"Threaded"});
}

} // namespace

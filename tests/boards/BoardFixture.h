#pragma once

// A board library, an open session and a store on fake ports, all in a
// folder of the test's own: an in-memory clipboard, a clock moved by hand,
// the library in <dir>/Boards and the event log beside it.
#include "QuietStoreTimings.h"
#include "TestEnvironment.h"
#include "boards/Board.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace quorvane::test {

inline BoardItem textItem(const QString& content, const QString& label = {})
{
    BoardItem item;
    item.content = content;
    item.label = label.isEmpty() ? content : label;
    return item;
}

class BoardFixture : public ::testing::Test {
protected:
    BoardFixture() : clock(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC))
    {
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, dir.path(), quietStoreTimings()});
        openLibrary();
    }

    ~BoardFixture() override
    {
        session.reset();
        library.reset();
        DiagnosticLogger::shared().flush();
    }

    // (Re)opens the library from disk, as a new start of the program would.
    void openLibrary()
    {
        session.reset();
        library.reset();
        library = std::make_unique<BoardStore>(libraryDir(), &clock);
        // Read whole before a test changes the folder behind it.
        library->boards();
        session = std::make_unique<BoardSession>(&clock);
        session->setBoardStore(library.get());
        session->setTimings({.debounceMs = 250, .flashMs = 1500});
        // What the paste line does first with a row's paste: its item goes
        // on the clipboard.
        session->setPaster([this](const BoardSession::HotkeyPaste& paste) {
            const BoardSession::Content content = BoardSession::contentFor(paste);
            if (const auto* payload = std::get_if<PasteboardPayload>(&content))
                pasteboard.write(*payload);
        });
    }

    // A move or copy to another board, waited for (large files are copied
    // off the GUI thread): how many items were placed.
    int moveItems(const QSet<QUuid>& ids, const QList<BoardItem>& items, const std::optional<QUuid>& from,
                  const QUuid& to, bool asCopy)
    {
        std::optional<int> placed;
        library->moveItems(ids, items, from, to, asCopy, [&placed](int count) { placed = count; });
        EXPECT_TRUE(waitUntil([&placed] { return placed.has_value(); }));
        return placed.value_or(-1);
    }
    // A stored board duplicated, waited for.
    std::optional<Board> duplicateBoard(const QUuid& id)
    {
        bool done = false;
        std::optional<Board> copy;
        library->duplicate(id, [&](const std::optional<Board>& made) {
            copy = made;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&done] { return done; }));
        return copy;
    }

    // One file copied into a board's folder, waited for.
    std::optional<BoardStore::SavedAsset> saveAsset(const QUuid& boardId, const QString& source, FileError* error = nullptr)
    {
        std::optional<BoardStore::AssetOutcome> outcome;
        library->saveAssets(boardId, {source}, QStringLiteral("test"),
                            [&outcome](const QList<BoardStore::AssetOutcome>& outcomes) { outcome = outcomes.value(0); });
        EXPECT_TRUE(waitUntil([&outcome] { return outcome.has_value(); }));
        if (outcome && error)
            *error = outcome->error;
        return outcome ? outcome->saved : std::nullopt;
    }

    QString libraryDir() const { return dir.path() + QStringLiteral("/Boards"); }
    QString libraryFile() const { return libraryDir() + QStringLiteral("/boards.json"); }
    QString assetDir(const QUuid& boardId) const { return library->assetDirectoryPath(boardId); }
    QString assetPath(const QUuid& boardId, const QString& name) const { return assetDir(boardId) + QLatin1Char('/') + name; }

    // The names in a board's asset folder.
    QStringList assetFiles(const QUuid& boardId) const
    {
        return QDir(assetDir(boardId)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // A file of the test's own, outside the library.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.path() + QStringLiteral("/outside/") + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "could not write " << path.toStdString();
        return path;
    }

    static QByteArray pngBytes(QColor color = Qt::red)
    {
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(color);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }

    // A stored board with `items`, at the front of the library.
    Board addBoard(const QString& name, const QList<BoardItem>& items = {})
    {
        Board board;
        board.name = name;
        board.items = items;
        board.createdAt = board.updatedAt = clock.now();
        library->addNewBoard(board);
        return board;
    }

    // An asset item whose file (with `bytes`) is in the board's folder.
    BoardItem assetItem(const QUuid& boardId, BoardItemType type, const QString& extension, const QByteArray& bytes)
    {
        const auto saved = library->saveAssetData(boardId, bytes, extension);
        EXPECT_TRUE(saved.has_value());
        BoardItem item;
        item.type = type;
        item.label = QStringLiteral("asset");
        item.assetFilename = saved ? saved->filename : QString();
        item.fileSize = saved ? saved->size : 0;
        return item;
    }

    QStringList names() const
    {
        QStringList out;
        for (const Board& b : library->boards())
            out << b.name;
        return out;
    }

    // The library file as written by the last save.
    QByteArray savedFile()
    {
        library->drain();
        QFile f(libraryFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QString log() { return loggedText(); }

    QTemporaryDir dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    ManualClock clock;
    std::unique_ptr<ClipboardManager> store;
    std::unique_ptr<BoardStore> library;
    std::unique_ptr<BoardSession> session;
};

} // namespace quorvane::test

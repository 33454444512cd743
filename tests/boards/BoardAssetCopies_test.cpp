// Files put on a board are copied into its folder off the GUI thread once
// they are large: the item comes when its copy is done, the progress shows
// meanwhile, a failure is told, and work begun for a board that is no
// longer open does not land in the next one. Every path that copies a
// board's files goes this way.
#include "BoardFixture.h"
#include "boards/panel/BoardCopyProgress.h"

#include <QProgressBar>
#include <QSignalSpy>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// A source the test feeds by hand: a pipe, which the copy reads as it
// comes, so the copy is seen under way for as long as the test wants.
class Feed {
public:
    explicit Feed(const QString& path)
        : m_path(path)
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    ~Feed() { close(); }

    // Waits for the copy to open the other end.
    bool open()
    {
        const bool opened = waitUntil([this] {
            m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return m_fd >= 0;
        });
        if (opened)
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        return opened;
    }
    void write(qint64 bytes)
    {
        const QByteArray chunk(64 * 1024, 'q');
        for (qint64 left = bytes; left > 0;) {
            const ssize_t written = ::write(m_fd, chunk.constData(), std::size_t(std::min<qint64>(left, chunk.size())));
            ASSERT_GT(written, 0);
            left -= written;
        }
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    QString path() const { return m_path; }

    // Writes on its own thread until told to stop or the copy stops
    // reading, so a copy never waits on the test for its next bytes.
    std::thread flowing(const std::atomic<bool>& stop) const
    {
        return std::thread([fd = m_fd, &stop] {
            const QByteArray chunk(64 * 1024, 'q');
            while (!stop && ::write(fd, chunk.constData(), std::size_t(chunk.size())) > 0) {
            }
        });
    }

private:
    QString m_path;
    int m_fd = -1;
};

class LargeAssetCopies : public BoardFixture {
protected:
    QString feedPath(const QString& name) const
    {
        QDir().mkpath(dir.path() + QStringLiteral("/outside"));
        return dir.path() + QStringLiteral("/outside/") + name;
    }
    // A file above what is copied at once.
    QString largeFile(const QString& name) const
    {
        return writeFile(name, QByteArray(3 * 1024 * 1024 + 5, 'v'));
    }
    // The copy has written this much of its file.
    bool copied(qint64 bytes) const
    {
        const auto work = library->copier().progress();
        return !work.isEmpty() && work.first().copied >= bytes;
    }
};

TEST_F(LargeAssetCopies, ALargeFileIsCopiedOffTheGuiThreadItsProgressShownAndItsItemComesAfter)
{
    BoardCopyProgress progress(library->copier());
    EXPECT_FALSE(progress.isVisibleTo(nullptr));
    QSignalSpy told(session.get(), &BoardSession::assetNotAdded);

    Feed feed(feedPath(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(session->addAssetItem(BoardItemType::video, feed.path(), QString("video/mp4"), std::nullopt));
    EXPECT_TRUE(session->items().isEmpty());
    ASSERT_TRUE(feed.open());
    feed.write(2 * 1024 * 1024);
    // Under way, and the GUI thread answers: the progress follows the bytes.
    ASSERT_TRUE(waitUntil([&] { return copied(2 * 1024 * 1024); }));
    EXPECT_EQ(library->copier().progress().first().name, QStringLiteral("clip.mp4"));
    ASSERT_TRUE(waitUntil([&] { return progress.text().startsWith(QStringLiteral("Adding \u201Cclip.mp4\u201D")); }));
    EXPECT_FALSE(progress.isHidden());
    EXPECT_FALSE(progress.bar()->accessibleName().isEmpty());
    EXPECT_TRUE(session->items().isEmpty());

    feed.write(1000);
    feed.close();
    ASSERT_TRUE(waitUntil([&] { return session->items().size() == 1; }));
    const BoardItem item = session->items().first();
    EXPECT_EQ(item.label, QStringLiteral("clip"));
    EXPECT_EQ(item.fileSize, 2 * 1024 * 1024 + 1000);
    ASSERT_TRUE(item.assetFilename);
    EXPECT_EQ(QFileInfo(assetPath(session->workingBoardId(), *item.assetFilename)).size(), 2 * 1024 * 1024 + 1000);
    EXPECT_TRUE(session->hasUnsavedChanges());
    ASSERT_TRUE(waitUntil([&] { return progress.isHidden(); }));
    EXPECT_EQ(told.count(), 0);
}

// Whatever stops a copy, the user hears that the file was not added, and
// nothing half-made stays on the board.
TEST_F(LargeAssetCopies, ACopyThatCannotEndWellIsToldAndAddsNothing)
{
    const QString notice = QStringLiteral("Couldn't add \u201Cclip.mp4\u201D to the board");
    const struct {
        const char* name;
        std::function<void()> meanwhile; // while the copy waits for its bytes
    } cases[] = {
        {"the board's folder went", [&] { library->deleteAssetDirectory(session->workingBoardId()); }},
        {"another board was opened", [&] { session->loadFromBoard(addBoard(QStringLiteral("Other"))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session->clear();
        const QUuid board = session->workingBoardId();
        QSignalSpy told(session.get(), &BoardSession::assetNotAdded);
        Feed feed(feedPath(QStringLiteral("clip.mp4")));
        ASSERT_TRUE(session->addAssetItem(BoardItemType::video, feed.path(), std::nullopt, std::nullopt));
        ASSERT_TRUE(feed.open());
        feed.write(1024);
        ASSERT_TRUE(waitUntil([&] { return copied(1024); }));
        c.meanwhile();
        feed.close();
        ASSERT_TRUE(waitUntil([&] { return told.count() == 1; }));
        EXPECT_EQ(told.first().first().toString(), notice);
        EXPECT_TRUE(session->items().isEmpty());
        EXPECT_TRUE(assetFiles(board).isEmpty());
        QFile::remove(feed.path());
    }

    // A folder that cannot be made: told at once.
    session->clear();
    QSignalSpy told(session.get(), &BoardSession::assetNotAdded);
    QFile blocker(assetDir(session->workingBoardId()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(session->addAssetItem(BoardItemType::file, writeFile("a.pdf", "pdf"), std::nullopt, std::nullopt));
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.first().first().toString(), QStringLiteral("Couldn't add \u201Ca.pdf\u201D to the board"));
    EXPECT_TRUE(session->items().isEmpty());
    EXPECT_TRUE(log().contains("BOARD_ADD_ASSET_FAILED"));
}

// A save while a file is on its way prunes the board's unused files: the
// one being copied is not among them.
TEST_F(LargeAssetCopies, ASaveDuringACopyKeepsTheFileOnItsWay)
{
    session->addItems({QStringLiteral("text")});
    ASSERT_EQ(session->save(QStringLiteral("Saved")), BoardSession::SaveOutcome::savedAsNew);
    Feed feed(feedPath(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(session->addAssetItem(BoardItemType::video, feed.path(), std::nullopt, std::nullopt));
    ASSERT_TRUE(feed.open());
    feed.write(4096);
    ASSERT_TRUE(waitUntil([&] { return copied(4096); }));
    ASSERT_EQ(session->save(QStringLiteral("Saved")), BoardSession::SaveOutcome::updated);
    feed.close();
    ASSERT_TRUE(waitUntil([&] { return session->items().size() == 2; }));
    EXPECT_TRUE(QFileInfo::exists(assetPath(session->workingBoardId(), *session->items().last().assetFilename)));
}

// The other paths that copy a board's files: a duplicated item, items moved
// or copied to another board, a duplicated board and a board made from
// history items. Each returns before a large copy is made and finishes
// when it is.
TEST_F(LargeAssetCopies, EveryPathThatCopiesALargeFileFinishesWhenTheCopyIsDone)
{
    ASSERT_TRUE(session->addAssetItem(BoardItemType::video, largeFile("clip.mp4"), std::nullopt, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return session->items().size() == 1; }));
    session->addItems({QStringLiteral("after")});
    const BoardItem video = session->items().first();

    // Duplicated: placed right after its source once copied.
    session->duplicate(0);
    EXPECT_EQ(session->items().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return session->items().size() == 3; }));
    EXPECT_EQ(session->items().at(1).label, video.label);
    EXPECT_NE(session->items().at(1).assetFilename, video.assetFilename);
    EXPECT_EQ(session->items().at(2).content, QStringLiteral("after"));

    // Copied to another board.
    const Board target = addBoard(QStringLiteral("Target"));
    std::optional<int> placed;
    library->moveItems({video.id}, session->items(), std::nullopt, target.id, true, [&](int n) { placed = n; });
    EXPECT_FALSE(placed);
    ASSERT_TRUE(waitUntil([&] { return placed.has_value(); }));
    EXPECT_EQ(*placed, 1);
    const Board stored = *library->board(target.id);
    ASSERT_EQ(stored.items.size(), 1);
    EXPECT_EQ(QFileInfo(assetPath(target.id, *stored.items.first().assetFilename)).size(), 3 * 1024 * 1024 + 5);

    // The board duplicated: in the list once its files are.
    const qsizetype boards = library->boards().size();
    bool duplicated = false;
    library->duplicate(target.id, [&](const std::optional<Board>& copy) { duplicated = copy.has_value(); });
    EXPECT_EQ(library->boards().size(), boards);
    ASSERT_TRUE(waitUntil([&] { return duplicated; }));
    const Board copy = library->boards().first();
    EXPECT_EQ(assetFiles(copy.id), assetFiles(target.id));

    // A board made from a history item that is a file.
    ClipboardItem file = ClipboardItem::makeText(QString());
    file.isFile = true;
    file.setFileURL(QUrl::fromLocalFile(largeFile("movie.mkv")));
    const auto [loaded, skipped] = session->loadFromClipboardItems({ClipboardItem::makeText("first"), file});
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(skipped, 0);
    EXPECT_TRUE(session->items().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return session->items().size() == 2; }));
    EXPECT_EQ(session->items().at(0).content, QStringLiteral("first"));
    EXPECT_EQ(session->items().at(1).label, QStringLiteral("movie"));
    EXPECT_EQ(session->items().at(1).fileSize, 3 * 1024 * 1024 + 5);
}

// A copy cut short leaves nothing behind: while under way it is only a
// partial of ours, never a file under the name an item would use; quitting
// ends it and removes the partial; and a partial a process left when it
// ended is swept at the next start, by its name, the user's files kept.
TEST_F(LargeAssetCopies, ACopyCutShortByQuittingLeavesNothingBehind)
{
    session->addItems({QStringLiteral("text")});
    ASSERT_EQ(session->save(QStringLiteral("Saved")), BoardSession::SaveOutcome::savedAsNew);
    const QUuid board = session->workingBoardId();
    const QStringList before = assetFiles(board);
    QSignalSpy told(session.get(), &BoardSession::assetNotAdded);
    Feed feed(feedPath(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(session->addAssetItem(BoardItemType::video, feed.path(), std::nullopt, std::nullopt));
    ASSERT_TRUE(feed.open());
    feed.write(2 * 1024 * 1024);
    ASSERT_TRUE(waitUntil([&] { return copied(2 * 1024 * 1024); }));
    const QStringList during = assetFiles(board);
    ASSERT_EQ(during.size(), before.size() + 1);
    for (const QString& name : during)
        EXPECT_TRUE(before.contains(name) || name.startsWith(BoardAssetCopier::partialPrefix())) << name.toStdString();

    // The quit, while the bytes keep coming: the copy stops at its next
    // piece. The pipe's end closing is no signal to end the test by.
    const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> stop = false;
    std::thread flow = feed.flowing(stop);
    library->copier().abandon();
    stop = true;
    flow.join();
    std::signal(SIGPIPE, oldPipeHandler);
    EXPECT_EQ(assetFiles(board), before);
    EXPECT_FALSE(library->copier().isBusy());
    feed.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(session->items().size(), 1) << "no item for a file that was not copied";
    EXPECT_EQ(told.count(), 0) << "nothing to tell a program on its way out";

    // Left by a process that ended mid-copy: swept at the next start. A
    // name like it, but not ours, stays.
    const QString leftover = assetDir(board) + QLatin1Char('/') + BoardAssetCopier::partialPrefix() + QStringLiteral("X.mp4");
    const QString leftoverFolder = assetDir(board) + QLatin1Char('/') + BoardAssetCopier::partialPrefix() + QStringLiteral("Y");
    const QString users = assetDir(board) + QStringLiteral("/clip.mp4.partial");
    for (const QString& path : {leftover, users}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    ASSERT_TRUE(QDir().mkpath(leftoverFolder + QStringLiteral("/inner")));
    openLibrary();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_FALSE(QFileInfo::exists(leftoverFolder));
    EXPECT_TRUE(QFileInfo::exists(users));
    EXPECT_TRUE(log().contains(QStringLiteral("BOARD_PARTIAL_COPY_REMOVED | name=") + BoardAssetCopier::partialPrefix()
                               + QStringLiteral("X.mp4")));
}

// The open board deleted: its folder becomes the session's by a rename,
// the same files, not copies of them.
TEST_F(LargeAssetCopies, DeletingTheOpenBoardHandsItsFolderToTheSessionWithoutACopy)
{
    const Board board = addBoard(QStringLiteral("Open"));
    session->loadFromBoard(board);
    ASSERT_TRUE(session->addAssetItem(BoardItemType::video, largeFile("clip.mp4"), std::nullopt, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return session->items().size() == 1; }));
    ASSERT_EQ(session->save(QStringLiteral("Open")), BoardSession::SaveOutcome::updated);
    const QString name = *session->items().first().assetFilename;
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(assetPath(board.id, name)).constData(), &before), 0);

    library->setSession(session.get());
    library->deleteBoard(board.id);
    EXPECT_NE(session->workingBoardId(), board.id);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(assetPath(session->workingBoardId(), name)).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(QFileInfo::exists(assetDir(board.id)));
}

} // namespace

namespace {

// The real file system, but for one file of a folder that never ends: its
// copy goes on until told to stop. Records the files whose copy began.
class EndlessFileCopier : public FileCopier {
public:
    QList<Entry> list(const QString& folder, FileError* error) const override
    {
        QList<Entry> entries = local().list(folder, error);
        for (Entry& entry : entries)
            if (entry.name == endless)
                entry.size = qint64(1) << 40; // too large to copy at once
        return entries;
    }
    std::optional<qint64> copyFile(const QString& source, const QString& target, const Copied& copied,
                                   FileError* error) override
    {
        const QString name = QFileInfo(source).fileName();
        {
            const std::lock_guard guard(lock);
            begun << name;
        }
        if (name != endless)
            return local().copyFile(source, target, copied, error);
        inEndless = true;
        while (copied(0))
            std::this_thread::yield();
        *error = FileError::fromErrno(ECANCELED);
        return std::nullopt;
    }
    bool makeFolder(const QString& path, FileError* error) override { return local().makeFolder(path, error); }
    bool copyLink(const QString& source, const QString& target, FileError* error) override
    {
        return local().copyLink(source, target, error);
    }
    bool renameNoReplace(const QString& from, const QString& to, FileError* error) override
    {
        return local().renameNoReplace(from, to, error);
    }
    bool removeAll(const QString& path) override { return local().removeAll(path); }

    QStringList begunFiles() const
    {
        const std::lock_guard guard(lock);
        return begun;
    }

    const QString endless = QStringLiteral("endless.bin");
    std::atomic<bool> inEndless = false;

private:
    mutable std::mutex lock;
    QStringList begun;
};

class FolderCopies : public LargeAssetCopies {
protected:
    // A folder with files, a nested folder and a link.
    QString makeFolder(const QStringList& files)
    {
        const QString root = dir.path() + QStringLiteral("/outside/Project");
        EXPECT_TRUE(QDir().mkpath(root + QStringLiteral("/nested")));
        for (const QString& name : files) {
            QFile file(root + QLatin1Char('/') + name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
        }
        EXPECT_EQ(::symlink("a.txt", QFile::encodeName(root + QStringLiteral("/link")).constData()), 0);
        return root;
    }
    QString target() const { return dir.path() + QStringLiteral("/Copy"); }
    QString partial() const { return dir.path() + QLatin1Char('/') + BoardAssetCopier::partialPrefix() + QStringLiteral("Copy"); }
};

} // namespace

// A folder goes entry by entry: its copy can be stopped between any two,
// and a stopped or failed copy leaves nothing, not even its partial.
TEST_F(FolderCopies, AFolderIsCopiedWholeOrLeavesNothing)
{
    const QString source = makeFolder({"a.txt", "b.txt", "nested/c.txt", ".hidden"});
    struct Case {
        const char* what;
        int stopAtCall; // the call of `copied` that stops the copy; 0: none
        bool withPipe;
        bool whole;
    };
    const Case cases[] = {
        {"whole", 0, false, true},
        {"stopped at its first entry", 1, false, false},
        {"stopped part way", 4, false, false},
        {"a pipe inside", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pipe = source + QStringLiteral("/nested/pipe");
        if (c.withPipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        int calls = 0;
        QList<qint64> heard;
        const BoardAssetCopier::Outcome outcome = BoardAssetCopier::copyNow({source, target()}, [&](qint64 copied) {
            heard << copied;
            return ++calls != c.stopAtCall;
        });
        EXPECT_EQ(outcome.size.has_value(), c.whole);
        EXPECT_FALSE(QFileInfo::exists(partial()));
        if (c.whole) {
            EXPECT_EQ(*outcome.size, qint64(QByteArray("a.txtb.txtnested/c.txt.hidden").size()));
            EXPECT_EQ(heard.last(), *outcome.size) << "the bytes are told as they go";
            QFile nested(target() + QStringLiteral("/nested/c.txt"));
            ASSERT_TRUE(nested.open(QIODevice::ReadOnly));
            EXPECT_EQ(nested.readAll(), "nested/c.txt");
            EXPECT_TRUE(QFileInfo::exists(target() + QStringLiteral("/.hidden")));
            char points[16] = {};
            EXPECT_EQ(::readlink(QFile::encodeName(target() + QStringLiteral("/link")).constData(), points, sizeof points - 1), 5);
            EXPECT_STREQ(points, "a.txt") << "a link stays a link";
            EXPECT_EQ(QFileInfo(target()).permissions() & 0x0077, 0) << "the user's alone";
            EXPECT_EQ(QFileInfo(target() + QStringLiteral("/a.txt")).permissions() & 0x0077, 0);
            QDir(target()).removeRecursively();
        } else {
            EXPECT_FALSE(QFileInfo::exists(target()));
            if (c.stopAtCall)
                EXPECT_EQ(outcome.error.code, ECANCELED);
        }
        if (c.withPipe)
            QFile::remove(pipe);
    }
}

// At quit a folder's copy stops within the file it is at: abandon() comes
// back without the rest copied, nothing is left, no answer comes, and no
// copy asked for afterwards is made.
TEST_F(FolderCopies, QuittingDuringAFolderCopyStopsItAtOnce)
{
    EndlessFileCopier files;
    const QString source = makeFolder({"a.txt", files.endless, "b.txt", "c.txt", "d.txt"});
    BoardAssetCopier copier(files);
    int answers = 0;
    copier.copy({{source, target()}}, QStringLiteral("Project"), [&](const auto&) { ++answers; });
    ASSERT_TRUE(waitUntil([&] { return files.inEndless.load(); }));
    EXPECT_TRUE(copier.isBusy());

    copier.abandon();
    EXPECT_FALSE(copier.isBusy());
    EXPECT_EQ(files.begunFiles().last(), files.endless) << "nothing after the file it was at";
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_FALSE(QFileInfo::exists(partial()));

    const QString small = writeFile(QStringLiteral("small.txt"), "small");
    copier.copy({{small, dir.path() + QStringLiteral("/small copy")}}, QStringLiteral("small.txt"),
                [&](const auto&) { ++answers; });
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/small copy")));
}

// Every asset gets a fresh name; should one be taken all the same, what
// is there stays as it was.
TEST_F(FolderCopies, ACopyNeverReplacesWhatIsAtItsTarget)
{
    const QString folder = makeFolder({"a.txt"});
    const QString file = writeFile(QStringLiteral("clip.txt"), "theirs");
    for (const QString& source : {file, folder}) {
        SCOPED_TRACE(source.toStdString());
        QFile existing(target());
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();
        EXPECT_FALSE(BoardAssetCopier::copyNow({source, target()}).size);
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        EXPECT_EQ(existing.readAll(), "mine");
        existing.close();
        EXPECT_FALSE(QFileInfo::exists(partial()));
        QFile::remove(target());
    }
}

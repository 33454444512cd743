#include "boards/BoardAssetCopier.h"

#include <QFileInfo>
#include <QPointer>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorvane {

namespace {

BoardAssetCopier::Outcome failure(const FileError& error) { return {std::nullopt, error}; }

QString childOf(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

// The bytes the sources hold, once it is clear they are few: none when
// they are more than `limit`, or in a folder of many files (whose whole
// count would itself take long).
std::optional<qint64> bytesUpTo(FileCopier& files, const QList<BoardAssetCopier::Copy>& copies, qint64 limit)
{
    constexpr int filesAtMost = 256;
    qint64 total = 0;
    int counted = 0;
    for (const BoardAssetCopier::Copy& copy : copies) {
        const QFileInfo source(copy.source);
        // A pipe or a device tells no size: it may never end.
        if (source.exists() && !source.isFile() && !source.isDir())
            return std::nullopt;
        if (!source.isDir()) {
            total += std::max<qint64>(0, source.size());
        } else {
            QStringList folders{source.filePath()};
            while (!folders.isEmpty()) {
                const QString folder = folders.takeLast();
                FileError ignored;
                for (const FileCopier::Entry& entry : files.list(folder, &ignored)) {
                    if (++counted > filesAtMost)
                        return std::nullopt;
                    if (entry.kind == FileCopier::Kind::folder)
                        folders.append(childOf(folder, entry.name));
                    else if (entry.kind == FileCopier::Kind::file)
                        total += entry.size;
                }
            }
        }
        if (total > limit)
            return std::nullopt;
    }
    return total;
}

// A folder copied entry by entry, each file through the same copy as a
// single file, so that `copied` (told the bytes so far before each entry
// and as each file goes) can stop it at any point. Links are copied as
// links; anything but files, folders and links fails the copy.
std::optional<qint64> copyFolder(FileCopier& files, const QString& source, const QString& target,
                                 const FileCopier::Copied& copied, FileError* error)
{
    if (!files.makeFolder(target, error))
        return std::nullopt;
    struct Level {
        QString source;
        QString target;
    };
    QList<Level> folders{{source, target}};
    qint64 total = 0;
    while (!folders.isEmpty()) {
        const Level level = folders.takeLast();
        FileError listed;
        const QList<FileCopier::Entry> entries = files.list(level.source, &listed);
        if (entries.isEmpty() && listed.code != 0) {
            *error = listed;
            return std::nullopt;
        }
        for (const FileCopier::Entry& entry : entries) {
            if (copied && !copied(total)) {
                *error = FileError::fromErrno(ECANCELED);
                return std::nullopt;
            }
            const QString from = childOf(level.source, entry.name);
            const QString to = childOf(level.target, entry.name);
            switch (entry.kind) {
            case FileCopier::Kind::folder:
                if (!files.makeFolder(to, error))
                    return std::nullopt;
                folders.append({from, to});
                break;
            case FileCopier::Kind::link:
                if (!files.copyLink(from, to, error))
                    return std::nullopt;
                break;
            case FileCopier::Kind::file: {
                const qint64 before = total;
                const std::optional<qint64> size = files.copyFile(from, to, [&](qint64 bytes) {
                    return !copied || copied(before + bytes);
                }, error);
                if (!size)
                    return std::nullopt;
                total += *size;
                break;
            }
            case FileCopier::Kind::other:
                *error = FileError::fromErrno(ENOTSUP); // a pipe or a device: it may never end
                return std::nullopt;
            }
        }
    }
    return total;
}

QString partialPathOf(const QString& target)
{
    const QFileInfo info(target);
    return info.path() + QLatin1Char('/') + BoardAssetCopier::partialPrefix() + info.fileName();
}

// Made under the partial name, then given the target's: a copy cut short
// at any moment is never taken for a whole file.
BoardAssetCopier::Outcome copyUnderPartialName(FileCopier& files, const QString& source, bool isFolder,
                                               const QString& target, const FileCopier::Copied& copied)
{
    const QString partial = partialPathOf(target);
    files.removeAll(partial); // one of ours, from a copy of the same target cut short
    FileError error;
    const std::optional<qint64> size = isFolder ? copyFolder(files, source, partial, copied, &error)
                                                : files.copyFile(source, partial, copied, &error);
    // The target's name is new (a fresh name per asset): never replaced.
    if (!size || !files.renameNoReplace(partial, target, &error)) {
        files.removeAll(partial);
        return failure(error);
    }
    return {size, {}};
}

} // namespace

BoardAssetCopier::Outcome BoardAssetCopier::copyNow(const Copy& copy, const std::function<bool(qint64)>& copied,
                                                    FileCopier& files)
{
    const QFileInfo source(copy.source);
    if (!source.exists())
        return {std::nullopt, FileError{QStringLiteral("BoardStore"), 1, QStringLiteral("Source file does not exist")}};
    // A link given as the source stands for what it points at.
    return copyUnderPartialName(files, source.canonicalFilePath(), source.isDir(), copy.target, copied);
}

QStringList BoardAssetCopier::sweepPartials(const QString& assetsBase, FileCopier& files)
{
    QStringList removed;
    FileError ignored;
    for (const FileCopier::Entry& board : files.list(assetsBase, &ignored)) {
        if (board.kind != FileCopier::Kind::folder)
            continue;
        const QString folder = childOf(assetsBase, board.name);
        for (const FileCopier::Entry& entry : files.list(folder, &ignored))
            if (entry.name.startsWith(partialPrefix()) && files.removeAll(childOf(folder, entry.name)))
                removed.append(entry.name);
    }
    return removed;
}

// --- The worker ------------------------------------------------------------------

struct BoardAssetCopier::Worker {
    struct Job {
        QList<Copy> copies;
        Progress progress;
        Done done;
    };

    Worker(BoardAssetCopier* owner, FileCopier& files)
        : owner(owner)
        , files(files)
    {
    }

    ~Worker() { stop(); }

    // The copy under way sees `stopping` at its next piece, stops and
    // removes its partial; the thread has ended when this returns.
    void stop()
    {
        {
            const std::lock_guard guard(lock);
            stopping = true;
            waiting.clear();
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    bool isStopping() const
    {
        const std::lock_guard guard(lock);
        return stopping;
    }

    void add(Job job)
    {
        {
            const std::lock_guard guard(lock);
            if (stopping)
                return; // abandoned: the program is ending
            waiting.push_back(std::move(job));
            if (!thread.joinable())
                thread = std::thread([this] { run(); });
        }
        wake.notify_all();
    }

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [this] { return stopping || !waiting.empty(); });
                if (stopping)
                    return;
                job = std::move(waiting.front());
                waiting.pop_front();
                current = job.progress;
                currentCopies = job.copies;
            }
            tell();
            QList<Outcome> outcomes;
            qint64 before = 0; // bytes of the copies already made
            auto lastTold = std::chrono::steady_clock::now();
            for (const Copy& copy : std::as_const(job.copies)) {
                bool stopped = false;
                {
                    const std::lock_guard guard(lock);
                    stopped = stopping;
                }
                if (stopped)
                    break; // the next piece of work is not begun at quit
                const Outcome outcome = copyNow(copy, [&](qint64 copied) {
                    {
                        const std::lock_guard guard(lock);
                        if (stopping)
                            return false;
                        if (current)
                            current->copied = before + copied;
                    }
                    const auto now = std::chrono::steady_clock::now();
                    if (now - lastTold >= std::chrono::milliseconds(100)) {
                        lastTold = now;
                        tell();
                    }
                    return true;
                }, files);
                before += outcome.size.value_or(0);
                outcomes.append(outcome);
            }
            {
                const std::lock_guard guard(lock);
                current.reset();
                // Kept from pruning until the answer has put them on a board.
                delivering.append(std::exchange(currentCopies, {}));
                if (stopping)
                    return;
            }
            QMetaObject::invokeMethod(
                owner,
                [owner = owner, done = std::move(job.done), outcomes, copies = job.copies] {
                    if (done)
                        done(outcomes);
                    owner->m_worker->delivered(copies);
                    Q_EMIT owner->progressChanged();
                },
                Qt::QueuedConnection);
        }
    }

    void delivered(const QList<Copy>& copies)
    {
        const std::lock_guard guard(lock);
        for (const Copy& copy : copies)
            for (qsizetype i = 0; i < delivering.size(); ++i)
                if (delivering.at(i).target == copy.target) {
                    delivering.removeAt(i);
                    break;
                }
    }

    void tell()
    {
        QMetaObject::invokeMethod(owner, [owner = owner] { Q_EMIT owner->progressChanged(); }, Qt::QueuedConnection);
    }

    BoardAssetCopier* owner;
    FileCopier& files;
    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> waiting;       // guarded by lock
    std::optional<Progress> current; // guarded by lock
    QList<Copy> currentCopies;       // guarded by lock
    QList<Copy> delivering;          // copied, answer on its way; guarded by lock
    bool stopping = false;         // guarded by lock
    std::thread thread;
};

BoardAssetCopier::BoardAssetCopier(FileCopier& files, QObject* parent)
    : QObject(parent)
    , m_files(files)
    , m_worker(std::make_unique<Worker>(this, files))
{
}

BoardAssetCopier::~BoardAssetCopier() = default;

void BoardAssetCopier::abandon()
{
    m_worker->stop();
    Q_EMIT progressChanged();
}

void BoardAssetCopier::copy(const QList<Copy>& copies, const QString& name, Done done)
{
    if (m_worker->isStopping())
        return; // abandoned at quit: dropped unanswered, as what waited
    const std::optional<qint64> bytes = bytesUpTo(m_files, copies, directLimit);
    if (bytes) {
        QList<Outcome> outcomes;
        for (const Copy& copy : copies)
            outcomes.append(copyNow(copy, {}, m_files));
        if (done)
            done(outcomes);
        return;
    }
    // The whole of it, for the progress: the files' sizes (a folder's are
    // counted as they are copied).
    qint64 total = 0;
    for (const Copy& copy : copies)
        if (const QFileInfo source(copy.source); !source.isDir())
            total += std::max<qint64>(0, source.size());
    m_worker->add({copies, Progress{name, 0, total}, std::move(done)});
}

QList<BoardAssetCopier::Progress> BoardAssetCopier::progress() const
{
    const std::lock_guard guard(m_worker->lock);
    QList<Progress> list;
    if (m_worker->current)
        list.append(*m_worker->current);
    for (const Worker::Job& job : m_worker->waiting)
        list.append(job.progress);
    return list;
}

QSet<QString> BoardAssetCopier::pendingTargets() const
{
    const std::lock_guard guard(m_worker->lock);
    QSet<QString> targets;
    for (const Copy& copy : m_worker->currentCopies)
        targets.insert(copy.target);
    for (const Copy& copy : m_worker->delivering)
        targets.insert(copy.target);
    for (const Worker::Job& job : m_worker->waiting)
        for (const Copy& copy : job.copies)
            targets.insert(copy.target);
    return targets;
}

bool BoardAssetCopier::isBusy() const
{
    const std::lock_guard guard(m_worker->lock);
    return m_worker->current.has_value() || !m_worker->waiting.empty();
}

} // namespace quorvane

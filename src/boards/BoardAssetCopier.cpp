#include "boards/BoardAssetCopier.h"

#include "platform/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

BoardAssetCopier::Outcome failure(int code)
{
    return {std::nullopt, FileError::fromErrno(code)};
}

BoardAssetCopier::Outcome failure(const std::error_code& ec)
{
    return {std::nullopt, FileError{QStringLiteral("posix"), ec.value(), QString::fromStdString(ec.message())}};
}

void removeTarget(const QString& target)
{
    std::error_code ignored;
    fs::remove_all(toPath(target), ignored);
}

// The bytes the sources hold, once it is clear they are few: none when
// they are more than `limit`, or in a folder of many files (whose whole
// count would itself take long).
std::optional<qint64> bytesUpTo(const QList<BoardAssetCopier::Copy>& copies, qint64 limit)
{
    constexpr int filesAtMost = 256;
    qint64 total = 0;
    int files = 0;
    for (const BoardAssetCopier::Copy& copy : copies) {
        const QFileInfo source(copy.source);
        // A pipe or a device tells no size: it may never end.
        if (source.exists() && !source.isFile() && !source.isDir())
            return std::nullopt;
        if (!source.isDir()) {
            total += std::max<qint64>(0, source.size());
        } else {
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(toPath(source.filePath()), ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                if (++files > filesAtMost)
                    return std::nullopt;
                if (it->is_regular_file(ec))
                    total += qint64(it->file_size(ec));
            }
        }
        if (total > limit)
            return std::nullopt;
    }
    return total;
}

BoardAssetCopier::Outcome copyFile(const QString& source, const QString& target,
                                   const std::function<bool(qint64)>& copied)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failure(errno);
    // Readable by the user alone, as everything the boards keep.
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        return failure(code);
    }
    std::vector<char> buffer(std::size_t(1) << 20);
    qint64 total = 0;
    int code = 0;
    for (;;) {
        const ssize_t read = ::read(in, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            code = errno;
            break;
        }
        if (read == 0)
            break;
        for (ssize_t done = 0; done < read;) {
            const ssize_t written = ::write(out, buffer.data() + done, std::size_t(read - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0) {
                code = errno;
                break;
            }
            done += written;
        }
        if (code)
            break;
        total += read;
        if (copied && !copied(total)) {
            code = ECANCELED;
            break;
        }
    }
    ::close(in);
    // A full disk may tell only here.
    if (::close(out) != 0 && !code)
        code = errno;
    if (code) {
        removeTarget(target);
        return failure(code);
    }
    return {total, {}};
}

} // namespace

namespace {

QString partialPathOf(const QString& target)
{
    const QFileInfo info(target);
    return info.path() + QLatin1Char('/') + BoardAssetCopier::partialPrefix() + info.fileName();
}

// Made under the partial name, then given the target's: a copy cut short
// at any moment is never taken for a whole file.
BoardAssetCopier::Outcome copyUnderPartialName(const QString& source, bool isFolder, const QString& target,
                                               const std::function<bool(qint64)>& copied)
{
    const QString partial = partialPathOf(target);
    removeTarget(partial); // one of ours, from a copy of the same target cut short
    BoardAssetCopier::Outcome outcome;
    if (!isFolder) {
        outcome = copyFile(source, partial, copied);
    } else {
        std::error_code ec;
        fs::copy(toPath(source), toPath(partial), fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec) {
            removeTarget(partial);
            return failure(ec);
        }
        // A copied folder keeps its source's modes; in the library it is the user's alone.
        PrivateFolder::narrow(partial);
        qint64 size = 0;
        for (auto it = fs::recursive_directory_iterator(toPath(partial), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec))
                size += qint64(it->file_size(ec));
        outcome = {size, {}};
    }
    if (!outcome.size)
        return outcome;
    // The target's name is new (a fresh name per asset): never replaced,
    // where the file system can tell.
    const QByteArray from = QFile::encodeName(partial);
    const QByteArray to = QFile::encodeName(target);
    int renamed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (renamed != 0 && errno == EINVAL)
        renamed = ::rename(from.constData(), to.constData());
    if (renamed != 0) {
        const int code = errno;
        removeTarget(partial);
        return failure(code);
    }
    return outcome;
}

} // namespace

BoardAssetCopier::Outcome BoardAssetCopier::copyNow(const Copy& copy, const std::function<bool(qint64)>& copied)
{
    const QFileInfo source(copy.source);
    if (!source.exists())
        return {std::nullopt, FileError{QStringLiteral("BoardStore"), 1, QStringLiteral("Source file does not exist")}};
    // A link given as the source stands for what it points at.
    return copyUnderPartialName(source.canonicalFilePath(), source.isDir(), copy.target, copied);
}

QStringList BoardAssetCopier::sweepPartials(const QString& assetsBase)
{
    QStringList removed;
    std::error_code ec;
    for (auto board = fs::directory_iterator(toPath(assetsBase), ec); !ec && board != fs::directory_iterator();
         board.increment(ec)) {
        std::error_code inner;
        if (!board->is_directory(inner) || board->is_symlink(inner))
            continue;
        const QByteArray prefix = QFile::encodeName(partialPrefix());
        for (auto entry = fs::directory_iterator(board->path(), inner); !inner && entry != fs::directory_iterator();
             entry.increment(inner)) {
            if (!QByteArray::fromStdString(entry->path().filename().string()).startsWith(prefix))
                continue;
            std::error_code gone;
            fs::remove_all(entry->path(), gone);
            if (!gone)
                removed.append(QFile::decodeName(QByteArray::fromStdString(entry->path().filename().string())));
        }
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

    explicit Worker(BoardAssetCopier* owner)
        : owner(owner)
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
                });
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
    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> waiting;       // guarded by lock
    std::optional<Progress> current; // guarded by lock
    QList<Copy> currentCopies;       // guarded by lock
    QList<Copy> delivering;          // copied, answer on its way; guarded by lock
    bool stopping = false;         // guarded by lock
    std::thread thread;
};

BoardAssetCopier::BoardAssetCopier(QObject* parent)
    : QObject(parent)
    , m_worker(std::make_unique<Worker>(this))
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
    const std::optional<qint64> bytes = bytesUpTo(copies, directLimit);
    if (bytes) {
        QList<Outcome> outcomes;
        for (const Copy& copy : copies)
            outcomes.append(copyNow(copy));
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

/*
 * Keeps long clipboard texts in files of their own, each one quoted JSON string. place() answers
 * at once with a file name and a state, and queues a write when the text is new or changed. run()
 * takes the writes in order on a second thread, marks the entry Stored or Failed, then calls the
 * written handler. One mutex guards entries, queue and current write, and is let go while a text
 * is written. A changed text gets a new name; its old file stays until removeUnnamed() sweeps it.
 */
#include "store/HistoryTexts.h"

#include "platform/AtomicFileWriter.h"
#include "platform/FolderSweep.h"
#include "platform/PrivateFolder.h"
#include "store/DiagnosticLogger.h"
#include "store/JsonLongString.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

const QString suffix = QStringLiteral(".json");
constexpr qint64 readPieceBytes = 1 << 20;

bool isGoneError(int error) { return error == ENOENT || error == ENOTDIR; }

const QRegularExpression& fileNamePattern()
{
    // Ids in upper case only, the number without a leading zero: "<id>-2.json" matches,
    // "<id>-02.json" does not.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}(-[1-9][0-9]{0,8})?\\.json$"));
    return pattern;
}

} // namespace

bool HistoryTexts::isLong(const ClipboardItem& item)
{
    return !item.isImage && !item.isFile && item.content.size() >= minimumLength;
}

// The thread starts within the initialiser list and run() uses the mutex, queue and condition
// variable at once: they must be declared ahead of m_thread.
HistoryTexts::HistoryTexts(const QString& folder) : m_folder(folder), m_thread([this] { run(); }) {}

// Writes still queued are dropped; join() waits for the one under way, whose handler may still be
// called.
HistoryTexts::~HistoryTexts()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

// run() holds this mutex while the handler runs, so once this returns the former handler is not
// called again. A handler setting another one would deadlock.
void HistoryTexts::setWrittenHandler(std::function<void()> written)
{
    std::lock_guard lock(m_writtenMutex);
    m_written = std::move(written);
}

HistoryTexts::Place HistoryTexts::place(const ClipboardItem& item)
{
    std::lock_guard lock(m_mutex);
    if (const auto it = m_entries.find(item.id); it != m_entries.end()) {
        // The text held is the item's as long as the item holds the same
        // characters; an equal text held elsewhere is the same text too,
        // and cheaper to compare than to write again.
        if (it->text.textView().isSameText(item.content.textView()) || it->text == item.content) {
            // Lets go of an equal text held until now. The state goes back as it is: an unchanged
            // text that Failed is not queued again.
            it->text = item.content;
            return {it->state, it->fileName};
        }
        // Changed since: a write of the older text still waiting is of no use.
        std::erase_if(m_queue, [&](const Write& write) { return write.id == item.id; });
    }
    // The older entry is still in m_entries, so freeName() passes over its file: with "<id>.json"
    // in use, the new text goes to "<id>-2.json".
    Entry entry{item.content, freeName(item.id), State::Writing};
    m_queue.push_back({item.id, item.content, entry.fileName});
    m_entries.insert(item.id, entry);
    m_wake.notify_one();
    return {State::Writing, entry.fileName};
}

// Call with m_mutex held. lstat() also finds a link whose target is gone, so such a name counts as
// taken too.
QString HistoryTexts::freeName(const QUuid& id) const
{
    QSet<QString> taken;
    for (const Entry& entry : m_entries)
        taken.insert(entry.fileName);
    for (const Write& write : m_queue)
        taken.insert(write.fileName);
    if (m_current)
        taken.insert(m_current->fileName);
    const QString base = uuidText(id);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base + suffix : base + QLatin1Char('-') + QString::number(n) + suffix;
        struct stat info;
        if (!taken.contains(name) && ::lstat(QFile::encodeName(QDir(m_folder).filePath(name)).constData(), &info) != 0)
            return name;
    }
}

bool HistoryTexts::isWriting() const
{
    std::lock_guard lock(m_mutex);
    return !m_queue.empty() || m_current;
}

// May return just before the handler for the last write has run.
void HistoryTexts::waitForWrites()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_queue.empty() && !m_current; });
}

// Entries go before the wait, so the write under way finds none to mark when it ends.
void HistoryTexts::reset()
{
    std::unique_lock lock(m_mutex);
    m_queue.clear();
    m_entries.clear();
    m_done.wait(lock, [this] { return !m_current; });
}

void HistoryTexts::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        m_current = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        // Read without the lock: only this thread changes m_current.
        const bool stored = store(*m_current);
        lock.lock();
        // Unless the item's text changed or was forgotten meanwhile.
        if (const auto it = m_entries.find(m_current->id); it != m_entries.end() && it->fileName == m_current->fileName)
            it->state = stored ? State::Stored : State::Failed;
        // Cleared before the handler is called, and m_mutex released, so a handler may call
        // place() or isWriting() and finds this write over.
        m_current.reset();
        m_done.notify_all();
        lock.unlock();
        {
            std::lock_guard handler(m_writtenMutex);
            if (m_written)
                m_written();
        }
        lock.lock();
    }
}

bool HistoryTexts::store(const Write& write) const
{
    PrivateFolder::ensure(m_folder);
    QString error;
    const bool stored = AtomicFileWriter::writeStreamed(
        QDir(m_folder).filePath(write.fileName),
        [&write](QIODevice& out, QString* reason) {
            return write.text.visit([&](auto text) { return JsonLongString::write(out, text, reason); });
        },
        &error);
    if (!stored)
        DiagnosticLogger::shared().logError(QStringLiteral("history_text_write"), error);
    return stored;
}

HistoryTexts::Read HistoryTexts::read(const QString& fileName) const
{
    Read result;
    const QString path = QDir(m_folder).filePath(fileName);
    // A link could point anywhere: only a file of its own is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        result.gone = isGoneError(errno);
        result.error = QString::fromLocal8Bit(::strerror(errno));
        return result;
    }
    QFile file;
    // From here `file` closes the descriptor on every return; only a failed open leaves that to
    // us.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.error = file.errorString();
        return result;
    }
    struct stat info;
    // A directory opens for reading as well, so the kind is asked of the open descriptor.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = QStringLiteral("not a file");
        return result;
    }
    QFile::setPermissions(path, AtomicFileWriter::privateFile);
    // One quoted JSON string: its bytes between the quotes are decoded as
    // they come.
    const qint64 size = file.size();
    if (size < 2 || file.read(1) != "\"") {
        result.error = QStringLiteral("not a quoted text");
        return result;
    }
    JsonLongString::Decoder decoder;
    decoder.reserve(size - 2);
    qint64 left = size - 2;
    while (left > 0) {
        // Cut by length alone: 3,000,000 bytes come as two pieces of 1,048,576 and one of 902,848,
        // and an escape may be split between two. An empty piece here means a failed read or a
        // file that got shorter.
        const QByteArray piece = file.read(qMin(left, readPieceBytes));
        if (piece.isEmpty() || !decoder.feed(piece)) {
            result.error = piece.isEmpty() ? file.errorString() : QStringLiteral("the text does not decode");
            return result;
        }
        left -= piece.size();
    }
    if (file.read(1) != "\"" || !file.atEnd()) {
        result.error = QStringLiteral("not a quoted text");
        return result;
    }
    result.text = decoder.finish();
    if (!result.text)
        result.error = QStringLiteral("the text does not decode");
    return result;
}

// The caller vouches that the file holds this text; place() then answers Stored without a write.
void HistoryTexts::noteStored(const QUuid& id, const QString& fileName, const ItemText& text)
{
    std::lock_guard lock(m_mutex);
    m_entries.insert(id, Entry{text, fileName, State::Stored});
}

void HistoryTexts::keepOnly(const QSet<QUuid>& ids)
{
    std::lock_guard lock(m_mutex);
    m_entries.removeIf([&](const auto& entry) { return !ids.contains(entry.key()); });
    // A write under way goes on, and its file is left without an entry for a later
    // removeUnnamed().
    std::erase_if(m_queue, [&](const Write& write) { return !ids.contains(write.id); });
}

int HistoryTexts::removeUnnamed(const QSet<QString>& named, const std::function<bool(const QFileInfo&)>& spare)
{
    QSet<QString> kept = named;
    {
        std::lock_guard lock(m_mutex);
        for (const Entry& entry : std::as_const(m_entries))
            kept.insert(entry.fileName);
        if (m_current)
            kept.insert(m_current->fileName);
    }
    return sweepFolder(m_folder, [&](const QFileInfo& entry) {
        // A hidden name may be a write under way, given its name for the rename.
        return kept.contains(entry.fileName()) || entry.fileName().startsWith(QLatin1Char('.')) || spare(entry);
    });
}

// Does not look at m_current: call it with no write under way, whose temporary file could match
// too.
void HistoryTexts::removeLeftovers()
{
    const QDir dir(m_folder);
    if (!dir.exists())
        return;
    PrivateFolder::ensure(m_folder);
    const QString marker = QStringLiteral(".quorvane-save-");
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const qsizetype at = name.indexOf(marker);
        // In ".A.json.quorvane-save-x" the marker is at 7, and the six characters from 1 give the
        // target name "A.json".
        if (at > 1 && !entry.isSymLink() && AtomicFileWriter::isTemporaryTwinName(name, name.mid(1, at - 1)))
            QFile::remove(entry.filePath());
    }
}

bool HistoryTexts::isFileName(const QString& name) { return fileNamePattern().match(name).hasMatch(); }

QSet<QString> HistoryTexts::namesIn(const QByteArray& bytes)
{
    QSet<QString> names;
    constexpr qsizetype uuidLength = 36;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (qsizetype at = bytes.indexOf(".json"); at >= 0; at = bytes.indexOf(".json", at + 5)) {
        // The name ends in the id, or in the id, a dash and a number.
        qsizetype digits = at;
        while (digits > 0 && isDigit(bytes[digits - 1]))
            --digits;
        // Both ends are tried, as an id's last group may itself be all digits; the pattern rejects
        // the wrong one. With "<id>-12.json" starting at byte 1, ".json" is at 40 and the dash at
        // 37, so 44 bytes from 1 are the name.
        for (const qsizetype idEnd : {at, digits > 0 && digits < at && bytes[digits - 1] == '-' ? digits - 1 : at}) {
            if (idEnd < uuidLength)
                continue;
            const QString name = QString::fromLatin1(bytes.mid(idEnd - uuidLength, at + 5 - (idEnd - uuidLength)));
            if (isFileName(name))
                names.insert(name);
        }
    }
    return names;
}

} // namespace quorvane

#include "store/DiagnosticLogger.h"

#include "platform/AppPaths.h"
#include "platform/PrivateFolder.h"
#include "platform/SystemInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorvane {

namespace {

const QString kLogName = QStringLiteral("quorvane.log");
const QString kOldLogName = QStringLiteral("quorvane.log.old");

struct StartupFacts {
    std::mutex mutex;
    QString version = QStringLiteral("? (?)");
    std::function<bool()> accessibilityCheck;
};

StartupFacts& startupFacts()
{
    static StartupFacts facts;
    return facts;
}

bool accessibilityGranted()
{
    std::function<bool()> check;
    {
        std::lock_guard lock(startupFacts().mutex);
        check = startupFacts().accessibilityCheck;
    }
    // Called outside the lock: the check may be slow or log on its own.
    return check ? check() : false;
}

} // namespace

// Owns the writing thread. Callers only append to the queue; the thread
// formats, rotates and appends, so file work never lands on the caller.
struct DiagnosticLogger::Worker {
    struct Entry {
        QString directory;
        QString event;
        LogDetails details;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable drained;
    std::deque<Entry> queue;
    quint64 enqueued = 0;
    quint64 written = 0;
    bool stopping = false;
    QString directory; // empty until first use or setLogDirectory()
    QString createdDirectory;
    std::thread thread;

    Worker() : thread([this] { run(); }) {}

    ~Worker()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }

    QString currentDirectory()
    {
        // Caller holds the mutex.
        if (directory.isEmpty())
            directory = AppPaths::current().supportDir();
        return directory;
    }

    void push(const QString& event, const LogDetails& details)
    {
        {
            std::lock_guard lock(mutex);
            queue.push_back(Entry{currentDirectory(), event, details});
            ++enqueued;
        }
        wake.notify_one();
    }

    void waitUntilWritten()
    {
        std::unique_lock lock(mutex);
        const quint64 target = enqueued;
        drained.wait(lock, [&] { return written >= target; });
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            // Entries still queued at shutdown are written before the thread
            // ends, so the last events before quitting reach the file.
            if (queue.empty() && stopping)
                return;
            Entry entry = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            write(entry);
            lock.lock();
            ++written;
            drained.notify_all();
        }
    }

    void ensureDirectory(const QString& dir)
    {
        // Created once per folder, like the support folder at start-up; if
        // it disappears later, lines are lost until something recreates it.
        if (createdDirectory == dir)
            return;
        createdDirectory = dir;
        PrivateFolder::ensure(dir);
        // A log an earlier version left readable to others is narrowed.
        for (const QString& name : {kLogName, kOldLogName})
            if (QFileInfo::exists(dir + QLatin1Char('/') + name))
                QFile::setPermissions(dir + QLatin1Char('/') + name, QFile::ReadOwner | QFile::WriteOwner);
    }

    static void rotateIfNeeded(const QString& logPath, const QString& oldPath)
    {
        const QFileInfo info(logPath);
        if (!info.exists() || info.size() <= DiagnosticLogger::maxLogSize)
            return;
        QFile::remove(oldPath);
        QFile::rename(logPath, oldPath);
    }

    void write(const Entry& entry)
    {
        ensureDirectory(entry.directory);
        const QString logPath = entry.directory + QLatin1Char('/') + kLogName;
        rotateIfNeeded(logPath, entry.directory + QLatin1Char('/') + kOldLogName);

        // The stamp is the moment of writing, in local time.
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        const QString line = QLatin1Char('[') + stamp + QStringLiteral("] ")
            + formatEntry(entry.event, entry.details) + QLatin1Char('\n');

        QStringEncoder encoder(QStringEncoder::Utf8);
        const QByteArray bytes = encoder.encode(line);
        if (encoder.hasError())
            return;

        // Opened and closed per line: no handle stays open, and a file that
        // was deleted or rotated away is simply created again.
        QFile file(logPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append,
                       QFile::ReadOwner | QFile::WriteOwner))
            return;
        file.write(bytes);
        file.close();
    }
};

DiagnosticLogger::DiagnosticLogger() : m_worker(std::make_unique<Worker>()) {}

DiagnosticLogger::~DiagnosticLogger() = default;

DiagnosticLogger& DiagnosticLogger::shared()
{
    static DiagnosticLogger logger;
    return logger;
}

void DiagnosticLogger::setLogDirectory(const QString& dir)
{
    std::lock_guard lock(m_worker->mutex);
    m_worker->directory = dir;
}

QString DiagnosticLogger::logPath() const
{
    std::lock_guard lock(m_worker->mutex);
    return m_worker->currentDirectory() + QLatin1Char('/') + kLogName;
}

QString DiagnosticLogger::oldLogPath() const
{
    std::lock_guard lock(m_worker->mutex);
    return m_worker->currentDirectory() + QLatin1Char('/') + kOldLogName;
}

void DiagnosticLogger::log(const QString& event, const LogDetails& details)
{
    m_worker->push(event, details);
}

void DiagnosticLogger::flush() { m_worker->waitUntilWritten(); }

namespace {

// Characters that would hide, reorder or break what a reader of the log
// sees: controls (NUL included), line and paragraph separators, and
// invisible formatting such as direction overrides.
bool isHidden(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// A value longer than this keeps its start and says how long it was: what
// the program itself logs fits (error texts with a full path, version and
// system strings), while a stranger's board name or archive entry name
// cannot fill the log that goes with problem reports.
constexpr qsizetype maxValueChars = 300;

// The escaped form of a value, cut at maxValueChars.
QString bounded(const QString& value)
{
    if (value.size() <= maxValueChars)
        return DiagnosticLogger::escape(value);
    // Cut between characters, never inside a surrogate pair.
    qsizetype keep = maxValueChars;
    if (value.at(keep - 1).isHighSurrogate())
        --keep;
    return DiagnosticLogger::escape(value.left(keep)) + QStringLiteral("...(%1 chars)").arg(value.size());
}

} // namespace

QString DiagnosticLogger::escape(const QString& value)
{
    const bool plain = std::none_of(value.cbegin(), value.cend(),
                                    [](QChar c) { return c == QLatin1Char('\\') || isHidden(c); });
    if (plain)
        return value;
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (isHidden(c))
            out += c.unicode() < 0x100 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                       : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString DiagnosticLogger::formatEntry(const QString& event, const LogDetails& details)
{
    QString text = escape(event);
    if (details.isEmpty())
        return text;
    // QMap iterates in key order by plain UTF-16 comparison, so upper-case
    // keys come before lower-case ones.
    QStringList pairs;
    pairs.reserve(details.size());
    for (auto it = details.cbegin(); it != details.cend(); ++it)
        pairs << escape(it.key()) + QLatin1Char('=') + bounded(it.value());
    return text + QStringLiteral(" | ") + pairs.join(QLatin1Char(' '));
}

void DiagnosticLogger::setAppVersion(const QString& version)
{
    std::lock_guard lock(startupFacts().mutex);
    startupFacts().version = version;
}

void DiagnosticLogger::setAccessibilityCheck(std::function<bool()> check)
{
    std::lock_guard lock(startupFacts().mutex);
    startupFacts().accessibilityCheck = std::move(check);
}

void DiagnosticLogger::logStartup()
{
    QString version;
    {
        std::lock_guard lock(startupFacts().mutex);
        version = startupFacts().version;
    }
    log(QStringLiteral("APP_START"),
        {{QStringLiteral("version"), version},
         {QStringLiteral("os"), SystemInfo::operatingSystem()},
         {QStringLiteral("hardware"), SystemInfo::hardwareModel()},
         {QStringLiteral("accessibility"),
          accessibilityGranted() ? QStringLiteral("granted") : QStringLiteral("not_granted")}});
}

void DiagnosticLogger::logEventTapResult(bool success, int retryCount)
{
    log(QStringLiteral("EVENT_TAP"),
        {{QStringLiteral("result"), success ? QStringLiteral("created") : QStringLiteral("FAILED")},
         {QStringLiteral("retry"), QString::number(retryCount)},
         {QStringLiteral("ax_trusted"),
          accessibilityGranted() ? QStringLiteral("true") : QStringLiteral("false")}});
}

void DiagnosticLogger::logEventTapRetry(int attempt, int maxAttempts)
{
    log(QStringLiteral("EVENT_TAP_RETRY"),
        {{QStringLiteral("attempt"),
          QString::number(attempt) + QLatin1Char('/') + QString::number(maxAttempts)}});
}

void DiagnosticLogger::logError(const QString& context, const std::optional<QString>& error)
{
    LogDetails details{{QStringLiteral("context"), context}};
    if (error)
        details.insert(QStringLiteral("error"), *error);
    log(QStringLiteral("ERROR"), details);
}

void DiagnosticLogger::logPickerOpened(int itemCount)
{
    log(QStringLiteral("PICKER_OPEN"), {{QStringLiteral("items"), QString::number(itemCount)}});
}

void DiagnosticLogger::logClipboardCapture(const QString& type, const std::optional<QString>& sourceApp)
{
    LogDetails details{{QStringLiteral("type"), type}};
    if (sourceApp)
        details.insert(QStringLiteral("source"), *sourceApp);
    log(QStringLiteral("CLIPBOARD_CAPTURE"), details);
}

void DiagnosticLogger::logPaste(const QString& type, int itemCount)
{
    log(QStringLiteral("PASTE"),
        {{QStringLiteral("type"), type}, {QStringLiteral("count"), QString::number(itemCount)}});
}

} // namespace quorvane

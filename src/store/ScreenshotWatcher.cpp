#include "store/ScreenshotWatcher.h"

#include <QDir>

#include "platform/Clock.h"
#include "platform/FolderWatch.h"
#include "platform/NewFileScanner.h"
#include "platform/ScreenshotFolderLocator.h"
#include "store/DiagnosticLogger.h"
#include "store/ScreenshotScan.h"

#include <QPointer>
#include <algorithm>
#include <utility>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

ScreenshotWatcher::Services ScreenshotWatcher::systemServices(const QString& supportDir,
                                                              std::function<bool()> isCapturePaused,
                                                              const UserFolders& folders)
{
    Services services;
    services.scanner = std::make_shared<DirectoryNewFileScanner>();
    services.folder = [locator = ScreenshotFolderLocator::fromEnvironment(folders)] { return locator.choose(); };
    services.folderWatch = std::make_shared<FileSystemFolderWatch>();
    services.markerPath = markerPathIn(supportDir);
    services.isCapturePaused = std::move(isCapturePaused);
    return services;
}

QString ScreenshotWatcher::markerPathIn(const QString& supportDir)
{
    return supportDir + QStringLiteral("/.screenshot_marker");
}

ScreenshotWatcher::ScreenshotWatcher(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    if (!m_services.clock)
        m_services.clock = &Clock::system();
    m_timer.setInterval(m_services.intervalMs);
    // The periodic look skips while a scan runs: the scan's end sees to what
    // changed meanwhile. Were the first scan slower than the polling
    // interval, a look asked for during it would repeat it once a watch is on.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_scanning)
            tick();
    });
    m_changeTimer.setSingleShot(true);
    connect(&m_changeTimer, &QTimer::timeout, this, &ScreenshotWatcher::tick);
    if (m_services.folderWatch)
        connect(m_services.folderWatch.get(), &FolderWatch::changed, this, &ScreenshotWatcher::onFolderChanged);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &ScreenshotWatcher::startRetries);
    connect(&m_scan, &QFutureWatcherBase::finished, this, &ScreenshotWatcher::finishScan);
}

const QList<qint64>& ScreenshotWatcher::retryDelaysMs()
{
    static const QList<qint64> delays{200, 500, 1000, 2000};
    return delays;
}

// A scan still running finishes on its own: it holds the scanner and
// copies of its inputs, never this object, and its result goes nowhere.
ScreenshotWatcher::~ScreenshotWatcher() = default;

void ScreenshotWatcher::start()
{
    m_timer.stop();
    m_changeTimer.stop();
    // A running scan would move the new marker back to its own time;
    // the reset waits for it to finish.
    if (m_scanning)
        m_markerResetPending = m_services.clock->now();
    else
        m_services.scanner->resetMarker(m_services.markerPath); // a failure stops scans: no marker
    m_timer.start();
}

void ScreenshotWatcher::ignoreOwnFile(const QString& path)
{
    // Scans name files by the folder they were told plus the file name;
    // both sides are cleaned so a doubled or trailing slash still matches.
    const QString cleaned = QDir::cleanPath(path);
    if (cleaned.isEmpty() || m_ownFiles.contains(cleaned))
        return;
    // A scan passes a file once it is older than the marker, so only the
    // latest saves can still be met.
    constexpr int kRemembered = 32;
    if (m_ownFiles.size() >= kRemembered)
        m_ownFiles.removeFirst();
    m_ownFiles.append(cleaned);
}

void ScreenshotWatcher::onFolderChanged()
{
    if (!m_timer.isActive())
        return; // not started
    m_lookAgain = true;
    // While a scan runs, its end sees to it.
    if (!m_scanning && !m_changeTimer.isActive())
        m_changeTimer.start(m_services.changeDelayMs);
}

// Keeps the watch on the folder the scans are told, which may change with
// the user's settings; the timer fills in where there is no watch.
void ScreenshotWatcher::followFolder(const ScreenshotFolderLocator::Choice& folder)
{
    if (!m_services.folderWatch)
        return;
    // The coming of a folder that would be chosen instead is watched for
    // too: made after the start, it would otherwise wait for the re-check.
    if (m_followed != folder) {
        m_followed = folder;
        m_watching = m_services.folderWatch->watch(folder.folder, folder.awaited);
    }
    const int interval = m_watching ? m_services.recheckMs : m_services.intervalMs;
    if (m_timer.interval() != interval) {
        m_timer.setInterval(interval);
        if (m_timer.isActive())
            m_timer.start();
    }
}

void ScreenshotWatcher::tick()
{
    if (m_scanning || m_markerResetPending) {
        m_lookAgain = true; // once the running scan or retry is over
        return;
    }
    if (m_services.isCapturePaused && m_services.isCapturePaused()) {
        // A change seen during a pause is looked at once the pause is
        // over, which only asking again can tell.
        if (m_watching && m_lookAgain)
            m_changeTimer.start(m_services.intervalMs);
        return;
    }
    m_changeTimer.stop();
    m_lookAgain = false;

    ScreenshotScan scan;
    scan.markerPath = m_services.markerPath;
    scan.startedAt = m_services.clock->now();
    scan.settleMs = m_services.settleMs;
    for (const Retry& retry : m_retries)
        scan.skipped.insert(retry.path);
    for (const QString& own : std::as_const(m_ownFiles))
        scan.skipped.insert(own);
    m_scanning = true;
    m_scan.setFuture(QtConcurrent::run(
        [scanner = m_services.scanner, folder = m_services.folder, scan]() mutable {
            const ScreenshotFolderLocator::Choice choice = folder ? folder() : ScreenshotFolderLocator::Choice();
            scan.folder = choice.folder;
            ScreenshotScan::Result result;
            if (!scan.folder.isEmpty())
                result = scan.run(*scanner);
            result.folder = scan.folder;
            result.awaitedFolders = choice.awaited;
            return result;
        }));
}

void ScreenshotWatcher::startRetries()
{
    // Never beside a scan; the retry waits for it to end.
    if (m_scanning || m_retries.isEmpty())
        return;
    const QDateTime now = m_services.clock->now();
    QStringList paths;
    for (qsizetype i = 0; i < m_retries.size();) {
        if (m_retries[i].due <= now) {
            paths.append(m_retries[i].path);
            m_retriesRunning.append(m_retries.takeAt(i));
        } else {
            ++i;
        }
    }
    if (paths.isEmpty()) {
        armRetryTimer();
        return;
    }
    m_scanning = true;
    m_scan.setFuture(QtConcurrent::run([scanner = m_services.scanner, paths, now] {
        return ScreenshotScan::retry(*scanner, paths, now);
    }));
}

void ScreenshotWatcher::finishScan()
{
    const ScreenshotScan::Result result = m_scan.result();
    m_scanning = false;
    const bool wasRetry = !m_retriesRunning.isEmpty();
    if (const std::optional<QDateTime> restartedAt = std::exchange(m_markerResetPending, std::nullopt)) {
        // Dated at the restart, not now: what was saved while the scan ran
        // is still new.
        if (m_services.scanner->resetMarker(m_services.markerPath))
            m_services.scanner->setMarkerTime(m_services.markerPath, *restartedAt);
    }
    scheduleRetries(result.unreadable);
    if (m_timer.isActive()) {
        if (!wasRetry)
            followFolder({result.folder, result.awaitedFolders});
        // What changed during the scan, or a file that has yet to settle,
        // is looked at soon; without a watch the timer sees to both.
        if (m_watching && m_lookAgain)
            m_changeTimer.start(m_services.changeDelayMs);
        else if (m_watching && result.youngLeft)
            m_changeTimer.start(int(m_services.settleMs));
    }
    // A receiver may delete the watcher; nothing is emitted after that.
    const QPointer<ScreenshotWatcher> alive(this);
    for (const ClipboardItem& item : result.items) {
        Q_EMIT screenshotFound(item);
        if (!alive)
            return;
    }
    if (wasRetry)
        Q_EMIT retryFinished();
    else
        Q_EMIT scanFinished();
}

void ScreenshotWatcher::scheduleRetries(const QList<ScreenshotScan::Unreadable>& unreadable)
{
    const QList<Retry> tried = std::exchange(m_retriesRunning, {});
    const QDateTime now = m_services.clock->now();
    const QList<qint64>& delays = retryDelaysMs();
    for (const ScreenshotScan::Unreadable& file : unreadable) {
        const auto earlier = std::find_if(tried.cbegin(), tried.cend(),
                                          [&](const Retry& r) { return r.path == file.path; });
        if (earlier == tried.cend()) {
            // Found unreadable by a scan: a first retry soon.
            m_retries.append({file.path, file.size, 0, now.addMSecs(delays.first()), now, now});
            continue;
        }
        const int attempts = earlier->attempts + 1;
        const QDateTime lastChanged = file.size != earlier->size ? now : earlier->lastChanged;
        // A file whose size stood still for the quiet interval is whole,
        // just not a picture; a shorter stillness is a tool's pause between
        // two writes. Either way the time allowed since the first try bounds
        // the waiting.
        const bool quiet = lastChanged.msecsTo(now) >= m_services.quietMs;
        const bool outOfTime = earlier->firstTried.msecsTo(now) >= m_services.giveUpMs;
        if (file.size >= 0 && !quiet && !outOfTime) {
            const qint64 wait = delays.at(std::min<qsizetype>(attempts, delays.size() - 1));
            m_retries.append({file.path, file.size, attempts, now.addMSecs(wait), earlier->firstTried, lastChanged});
            continue;
        }
        DiagnosticLogger::shared().log(QStringLiteral("SCREENSHOT_UNREADABLE"),
                                       {{QStringLiteral("attempts"), QString::number(attempts + 1)},
                                        {QStringLiteral("bytes"), QString::number(file.size)}});
    }
    armRetryTimer();
}

void ScreenshotWatcher::armRetryTimer()
{
    if (m_retries.isEmpty()) {
        m_retryTimer.stop();
        return;
    }
    const QDateTime now = m_services.clock->now();
    qint64 wait = std::numeric_limits<qint64>::max();
    for (const Retry& retry : m_retries)
        wait = std::min(wait, now.msecsTo(retry.due));
    // Looked at again at least this often, so that a clock moved by hand
    // is noticed too.
    m_retryTimer.start(int(std::clamp<qint64>(wait, 0, m_services.retryCheckMs)));
}

} // namespace quorvane

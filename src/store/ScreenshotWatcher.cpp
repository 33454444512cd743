#include "store/ScreenshotWatcher.h"

#include "platform/Clock.h"
#include "platform/NewFileScanner.h"
#include "platform/ScreenshotFolderLocator.h"
#include "store/ScreenshotScan.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

ScreenshotWatcher::Services ScreenshotWatcher::systemServices(const QString& supportDir,
                                                              std::function<bool()> isCapturePaused)
{
    Services services;
    services.scanner = std::make_shared<DirectoryNewFileScanner>();
    services.folder = [locator = ScreenshotFolderLocator::fromEnvironment()] { return locator.folder(); };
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
    connect(&m_timer, &QTimer::timeout, this, &ScreenshotWatcher::tick);
    connect(&m_scan, &QFutureWatcherBase::finished, this, &ScreenshotWatcher::finishScan);
}

// A scan still running finishes on its own: it holds the scanner and
// copies of its inputs, never this object, and its result goes nowhere.
ScreenshotWatcher::~ScreenshotWatcher() = default;

void ScreenshotWatcher::start()
{
    m_timer.stop();
    // A running scan would move the new marker back to its own time;
    // the reset waits for it to finish.
    if (m_scanning)
        m_markerResetPending = true;
    else
        m_services.scanner->resetMarker(m_services.markerPath); // a failure stops scans: no marker
    m_timer.start();
}

void ScreenshotWatcher::tick()
{
    if (m_scanning || m_markerResetPending)
        return;
    if (m_services.isCapturePaused && m_services.isCapturePaused())
        return;

    ScreenshotScan scan;
    scan.markerPath = m_services.markerPath;
    scan.startedAt = m_services.clock->now();
    scan.settleMs = m_services.settleMs;
    m_scanning = true;
    m_scan.setFuture(QtConcurrent::run(
        [scanner = m_services.scanner, folder = m_services.folder, scan]() mutable {
            scan.folder = folder ? folder() : QString();
            if (scan.folder.isEmpty())
                return QList<ClipboardItem>();
            return scan.run(*scanner);
        }));
}

void ScreenshotWatcher::finishScan()
{
    const QList<ClipboardItem> items = m_scan.result();
    m_scanning = false;
    if (m_markerResetPending) {
        m_markerResetPending = false;
        m_services.scanner->resetMarker(m_services.markerPath);
    }
    // A receiver may delete the watcher; nothing is emitted after that.
    const QPointer<ScreenshotWatcher> alive(this);
    for (const ClipboardItem& item : items) {
        Q_EMIT screenshotFound(item);
        if (!alive)
            return;
    }
    Q_EMIT scanFinished();
}

} // namespace quorvane

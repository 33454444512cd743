#pragma once

#include "store/ClipboardItem.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace quorvane {

class Clock;
class NewFileScanner;

// Screenshots saved as files never pass through the clipboard, so the
// folder they are saved in is looked at every few seconds and each new
// picture there is handed over as an image item.
//
// The marker file's time is the only memory between scans; start() sets it
// to now, so pictures saved while the program was not running are not
// taken. Deleting the marker stops the scans until the next start().
//
// The timer and the signals run on the thread that owns the watcher (the
// main thread); the listing and the picture loading run on a worker thread.
// Scans never overlap: a tick that comes while one runs is skipped, since a
// second listing before the marker moved would find the same files again.
class ScreenshotWatcher : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<NewFileScanner> scanner;
        // The folder to look at, decided anew for every scan. Called on the
        // worker thread, so it must not touch main-thread state.
        std::function<QString()> folder;
        QString markerPath;
        // Asked on the owning thread before each scan; while it holds, no
        // scan runs and the marker stays, so what is saved during a pause
        // is found once it ends.
        std::function<bool()> isCapturePaused;
        const Clock* clock = nullptr; // null: the system clock
        int intervalMs = 3000;
        qint64 settleMs = 1000;       // a file this young may still be being written
    };

    // The real file system, the folder ScreenshotFolderLocator finds for
    // this user, and the marker in `supportDir`.
    static Services systemServices(const QString& supportDir, std::function<bool()> isCapturePaused);
    static QString markerPathIn(const QString& supportDir);

    explicit ScreenshotWatcher(Services services, QObject* parent = nullptr);
    ~ScreenshotWatcher() override;

    // Recreates the marker (now) and starts the repeating scan; a second
    // call does the same again.
    void start();
    bool isRunning() const { return m_timer.isActive(); }
    bool isScanning() const { return m_scanning; }

Q_SIGNALS:
    // One per picture found, in the order the folder listed them; the
    // category is left to the receiver.
    void screenshotFound(const quorvane::ClipboardItem& item);
    // After each scan that ran, once its items were handed over.
    void scanFinished();

private:
    void tick();
    void finishScan();

    Services m_services;
    QTimer m_timer;
    QFutureWatcher<QList<ClipboardItem>> m_scan;
    bool m_scanning = false;
    bool m_markerResetPending = false;
};

} // namespace quorvane

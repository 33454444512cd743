#pragma once

#include "platform/ScreenshotFolderLocator.h"
#include "store/ClipboardItem.h"
#include "store/ScreenshotScan.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class Clock;
class FolderWatch;
class NewFileScanner;
class UserFolders;

// Screenshots saved as files never pass through the clipboard, so the
// folder they are saved in is looked at and each new picture there is
// handed over as an image item. The folder is looked at when it reports a
// change, and again once a file found too young has settled; only when it
// cannot be watched is it looked at every few seconds. A folder that would
// be chosen over it is watched for too, so that one made after the start
// (a first screenshot makes ~/Pictures/Screenshots) is taken up at once.
// A slow re-check stays as a safety net, and it is also when a changed
// folder setting is noticed while nothing is saved.
//
// The marker file's time is the only memory between scans; start() sets it
// to now, so pictures saved while the program was not running are not
// taken. Deleting the marker stops the scans until the next start().
//
// The timer and the signals run on the thread that owns the watcher (the
// main thread); the listing and the picture loading run on a worker thread.
// Scans never overlap: a tick that comes while one runs is skipped, since a
// second listing before the marker moved would find the same files again;
// while the folder is watched, it is made once the running one is over.
//
// A file that has settled but does not load as a picture may still be
// being written by a slow tool, which may also pause between its writes:
// it is tried again after 0.2, 0.5, 1, then every 2 seconds, until its
// size has stood still for a quiet interval (a whole file that is no
// picture) or the time allowed since its first try has run out; then it is
// given up and logged. Retries never overlap a scan either.
class ScreenshotWatcher : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<NewFileScanner> scanner;
        // The folder to look at, decided anew for every scan, with the
        // folders that would be chosen over it once they exist. Called on
        // the worker thread, so it must not touch main-thread state.
        std::function<ScreenshotFolderLocator::Choice()> folder;
        QString markerPath;
        // Asked on the owning thread before each scan; while it holds, no
        // scan runs and the marker stays, so what is saved during a pause
        // is found once it ends.
        std::function<bool()> isCapturePaused;
        const Clock* clock = nullptr; // null: the system clock
        // Tells when the folder changed; none: it is looked at every
        // intervalMs. Asked to follow the folder each scan was told.
        std::shared_ptr<FolderWatch> folderWatch;
        int intervalMs = 3000;        // between looks while the folder is not watched
        // Between looks while it is: rare, as each one wakes the program.
        // Files newer than the marker wait for it, none is lost.
        int recheckMs = 300000;
        // A burst of changes (a tool writing, then renaming) is looked at
        // once.
        int changeDelayMs = 100;
        qint64 settleMs = 1000;       // a file this young may still be being written
        // How often, at most, a waiting retry looks at the clock (retries
        // are timed by `clock`, which tests move by hand).
        int retryCheckMs = 50;
        // A file that does not load and whose size stood still this long
        // is whole, just not a picture. Longer than a tool's pause between
        // two writes of one picture.
        qint64 quietMs = 5000;
        // Retries of one file end this long after its first, however it
        // grows.
        qint64 giveUpMs = 60000;
    };

    // The waits before each retry of a file that does not load; the last
    // repeats.
    static const QList<qint64>& retryDelaysMs();

    // The real file system and its change events, the folder
    // ScreenshotFolderLocator finds for this user among `folders`, and the
    // marker in `supportDir`. `folders` outlives the watcher and is safe
    // from any thread.
    static Services systemServices(const QString& supportDir, std::function<bool()> isCapturePaused,
                                   const UserFolders& folders);
    static QString markerPathIn(const QString& supportDir);

    explicit ScreenshotWatcher(Services services, QObject* parent = nullptr);
    ~ScreenshotWatcher() override;

    // Recreates the marker (now) and starts the repeating scan; a second
    // call does the same again.
    void start();
    bool isRunning() const { return m_timer.isActive(); }

    // A picture this program saved itself (say into Pictures, which may be
    // the screenshot folder): it is already in the history, so scans pass
    // it by. The last few such files are remembered.
    void ignoreOwnFile(const QString& path);
    bool isScanning() const { return m_scanning; }

Q_SIGNALS:
    // One per picture found, in the order the folder listed them; the
    // category is left to the receiver.
    void screenshotFound(const quorvane::ClipboardItem& item);
    // After each scan that ran, once its items were handed over.
    void scanFinished();
    // After each retry of files that did not load, once it was decided.
    void retryFinished();

private:
    struct Retry {
        QString path;
        qint64 size = -1;  // at the last attempt
        int attempts = 0;  // retries made so far
        QDateTime due;
        QDateTime firstTried;  // found unreadable by a scan
        QDateTime lastChanged; // its size last seen to change, or firstTried
    };

    void tick();
    void onFolderChanged();
    void followFolder(const ScreenshotFolderLocator::Choice& folder);
    void startRetries();
    void finishScan();
    void scheduleRetries(const QList<ScreenshotScan::Unreadable>& unreadable);
    void armRetryTimer();

    Services m_services;
    QTimer m_timer;
    QTimer m_changeTimer; // a change to look at, or a young file to come back for
    QTimer m_retryTimer;
    QFutureWatcher<ScreenshotScan::Result> m_scan;
    bool m_scanning = false;
    bool m_lookAgain = false;     // a change or a look came since the last scan began
    std::optional<ScreenshotFolderLocator::Choice> m_followed; // what the watch was last asked for
    bool m_watching = false;           // and it is being watched
    // Set while a restart waits for the running scan: the time of the
    // restart, which the new marker must carry.
    std::optional<QDateTime> m_markerResetPending;
    QList<Retry> m_retries;        // waiting
    QList<Retry> m_retriesRunning; // being tried now
    QStringList m_ownFiles;        // cleaned paths, newest last
};

} // namespace quorvane

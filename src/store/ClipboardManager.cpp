/*
 * Builds the clipboard store, connects its parts and applies the rules that depend on settings and
 * time. The constructor wires the signals first, then loads settings, pins, snippets and history,
 * and last starts the capture poll and the timers. Whole-list changes made here go through
 * setItems(), which brings the index and the reuse record in step before it announces the change
 * and schedules a save. The retention sweep and the bulk classification only queue their work, so
 * they act on the list as it stands on a later turn of the event loop.
 */
#include "store/ClipboardManager.h"

#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "store/ItemClassifier.h"
#include "store/ScreenshotWatcher.h"
#include "store/DiagnosticLogger.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

// The store's set-up and its rules over time (settings, the capture pause,
// the session length, retention, the rule-based categories). Its other jobs
// have files of their own: ClipboardManagerCapture (copies joining the
// history), ClipboardManagerEdits, ClipboardManagerPaste,
// ClipboardManagerDisk and ClipboardManagerPins.

namespace quorvane {

namespace {

// The single slot behind shared(), exists() and create(). It is handed out by reference so that
// create(), destroyShared() and the destructor can all write to it.
ClipboardManager*& sharedInstance()
{
    static ClipboardManager* instance = nullptr;
    return instance;
}

// The services with the system clock where none was given.
ClipboardManager::Services withClock(ClipboardManager::Services services)
{
    // The argument is a copy, so the caller's Services keeps its null clock; only the store's copy
    // is filled in.
    if (!services.clock)
        services.clock = &Clock::system();
    return services;
}

} // namespace

// Members are built in the order the class declares them, so m_services comes first and the parts
// take their clock from it, since services.clock may be null. The pause is built before the
// capture its callback uses, so that callback must not run until construction has passed
// m_capture. Several parts keep references or pointers to m_settings, which holds defaults until
// loadSettings() runs below.
ClipboardManager::ClipboardManager(const Services& services, QObject* parent)
    : QObject(parent)
    , m_services(withClock(services))
    , m_quickPins(*services.defaults, *m_services.clock)
    , m_snippets(*services.defaults, *m_services.clock)
    , m_pause(*m_services.clock, [this] { m_capture.skipCurrent(); })
    , m_capture({services.pasteboard, services.frontApplication, m_services.clock, &m_settings, &m_pause,
                 services.surroundingText, services.timings.pollMs, services.timings.contextMatchMs},
                *this)
    , m_clearUndoStash(*m_services.clock, services.timings.clearUndoMs)
    , m_suggestions(*services.defaults, m_settings, m_index, m_reused, m_quickPins, m_snippets)
    , m_disk(std::make_unique<HistoryDisk>(services.supportDir, *m_services.clock, services.timings.saveDelayMs))
{
    Q_ASSERT(services.pasteboard && services.frontApplication && services.defaults);
    // All connections are made before anything is loaded, so that a signal sent during loading
    // already finds its receiver.
    connect(&m_quickPins, &QuickPinList::changed, this, &ClipboardManager::quickPinsChanged);
    connect(&m_snippets, &SnippetLibrary::changed, this, &ClipboardManager::pinnedItemsChanged);
    connect(&m_pause, &CapturePause::changed, this, &ClipboardManager::captureSnoozeChanged);
    connect(&m_pause, &CapturePause::noticeRequested, this, &ClipboardManager::noticeRequested);
    connect(m_disk.get(), &HistoryDisk::keptAside, this, &ClipboardManager::historyKeptAside);
    connect(m_disk.get(), &HistoryDisk::saveFailed, this, &ClipboardManager::historySaveFailed);
    connect(m_disk.get(), &HistoryDisk::wipeFailed, this, &ClipboardManager::historyWipeFailed);
    connect(m_disk.get(), &HistoryDisk::imagesChecked, this, &ClipboardManager::showCheckedImages);
    connect(m_disk.get(), &HistoryDisk::picturesGone, this, &ClipboardManager::dropItemsOfLostPictures);
    connect(m_disk.get(), &HistoryDisk::loaded, this, &ClipboardManager::takeLoadedHistory);
    connect(&m_thumbnailBackfill, &ThumbnailBackfill::made, this,
            [this](const QHash<QUuid, QImage>& thumbnails) { showCheckedImages({}, thumbnails); });
    // The pictures of cleared items wait on disk while an undo may come.
    connect(&m_clearUndoStash, &ClearUndoStash::discarded, this,
            [this](const QList<ClipboardItem>& items) { m_disk->removeSetAsideImages(items); });

    // One write for a burst of changes, at most saveDelayMs after the first
    // of them; the first one also lands about two seconds after start-up,
    // like a change of the freshly loaded list.
    connect(m_disk.get(), &HistoryDisk::saveDue, this, &ClipboardManager::saveWhenDue);

    connect(&m_sessionTimer, &OneShotTimer::timeout, this, &ClipboardManager::endSession);

    // Settings come first: they decide whether the history is read at all, and the sweep and the
    // classification below depend on them too.
    loadSettings();
    loadQuickPins();
    loadPinnedItems();
    if (m_settings.saveHistoryToDisk) {
        if (services.loadHistoryInBackground)
            m_disk->startLoading(!services.historyReadWhenAsked);
        else
            loadClipboardHistory();
    }
    // A history still being read gets both once it is in.
    if (!isHistoryLoading()) {
        // Both calls queue their work for this object, and queued calls run in the order they were
        // posted. Expired items are therefore gone before the classification goes through the
        // list.
        sweepExpiredItems();
        bulkClassifyExistingItems();
    }
    startPolling();
    startSessionTimer();
    // Items age while the program runs: an hourly look for expired ones.
    m_retentionTimer.setInterval(m_services.timings.retentionSweepMs);
    connect(&m_retentionTimer, &QTimer::timeout, this, &ClipboardManager::sweepExpiredItems);
    m_retentionTimer.start();
    if (m_services.timings.screenshotScanMs > 0 && m_services.userFolders)
        startScreenshotMonitoring();
    scheduleSave();
}

void ClipboardManager::stopSurroundingTextCapture() { m_capture.stopSurroundingTextCapture(); }

void ClipboardManager::startScreenshotMonitoring()
{
    // The constructor checks this as well, but the method is public and the folders are
    // dereferenced below.
    if (!m_services.userFolders)
        return;
    // The watcher is made and connected once; a later call only starts the existing one again. A
    // second connection would insert each screenshot twice.
    if (!m_screenshotWatcher) {
        ScreenshotWatcher::Services watch =
            ScreenshotWatcher::systemServices(m_services.supportDir, [this] { return isCaptureSnoozed(); },
                                              *m_services.userFolders);
        // File times are the file system's: they are compared with the
        // real clock, whatever clock the store keeps.
        watch.intervalMs = qMax(1, m_services.timings.screenshotScanMs);
        m_screenshotWatcher = new ScreenshotWatcher(watch, this);
        connect(m_screenshotWatcher, &ScreenshotWatcher::screenshotFound, this, [this](ClipboardItem item) {
            // The category has to be set before the item is moved into insertImage().
            categorize(item);
            insertImage(std::move(item));
        });
    }
    m_screenshotWatcher->start();
}

void ClipboardManager::ignoreOwnSavedPicture(const QString& path)
{
    // Without a watcher no scan runs, so there is nothing to ignore.
    if (m_screenshotWatcher)
        m_screenshotWatcher->ignoreOwnFile(path);
}

// The cut-off is fixed when this is called, while the list is read on the later turn, so copies
// that arrive in between are kept. With an age of 86400 seconds and a call at noon on the 10th,
// the cut-off is noon on the 9th: an item stamped exactly then stays, one a second older goes.
void ClipboardManager::sweepExpiredItems()
{
    // No age means that items do not expire, so nothing is queued.
    const std::optional<qint64> age = ageSeconds(m_settings.retentionPeriod);
    if (!age)
        return;
    const QDateTime cutOff = m_services.clock->now().addSecs(-*age);
    QMetaObject::invokeMethod(
        this,
        [this, cutOff] {
            QList<ClipboardItem> kept;
            std::copy_if(m_items.cbegin(), m_items.cend(), std::back_inserter(kept),
                         [&](const ClipboardItem& item) { return item.timestamp >= cutOff; });
            const qsizetype removed = m_items.size() - kept.size();
            // Most of all this spares the hourly timer a rebuilt index, a signal and a save when
            // nothing has expired.
            if (removed == 0)
                return;
            setItems(kept);
            DiagnosticLogger::shared().log(QStringLiteral("RETENTION_SWEEP"),
                                           {{QStringLiteral("removed"), QString::number(removed)},
                                            {QStringLiteral("period"), rawValue(m_settings.retentionPeriod)}});
        },
        Qt::QueuedConnection);
}

void ClipboardManager::bulkClassifyExistingItems()
{
    // The switches are read now and not again on the later turn. When either is off,
    // rulePassFinished() is not emitted.
    if (!m_settings.aiFeaturesEnabled || !m_settings.autoCategorizeEnabled)
        return;
    // On a later turn, so that start-up is not held up; a store gone by
    // then takes the work with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The loop works on a copy: m_items stays as it is until setItems() replaces the list,
            // so the index is rebuilt once and not for each item.
            QList<ClipboardItem> list = m_items;
            int classified = 0;
            for (ClipboardItem& item : list) {
                // A category already present is kept, unlike in categorizer(), which overwrites
                // it.
                if (item.category)
                    continue;
                if (const auto category = ItemClassifier::classify(item)) {
                    item.category = category;
                    ++classified;
                }
            }
            if (classified > 0) {
                setItems(list);
                DiagnosticLogger::shared().log(QStringLiteral("AUTO_CATEGORIZE_BULK"),
                                               {{QStringLiteral("classified"), QString::number(classified)}});
            }
            // Sent even when no item was classified, because whoever waits for the end of the pass
            // needs it either way.
            Q_EMIT rulePassFinished();
        },
        Qt::QueuedConnection);
}

ClipboardManager::~ClipboardManager()
{
    // What was handed to the history's thread reaches the disk before the
    // rest of the store goes.
    m_disk.reset();
    // A store built directly, beside the shared one, must not empty the slot when it goes.
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

ClipboardManager& ClipboardManager::shared()
{
    // create() has to come first. Q_ASSERT checks this only in builds that keep assertions.
    Q_ASSERT(sharedInstance());
    return *sharedInstance();
}

bool ClipboardManager::exists() { return sharedInstance() != nullptr; }

ClipboardManager& ClipboardManager::create(const Services& services)
{
    // Once a store exists, the services of a further call are ignored. The slot is filled only
    // after the constructor returns, so code that runs during start-up must not rely on shared().
    if (!sharedInstance())
        sharedInstance() = new ClipboardManager(services);
    return *sharedInstance();
}

void ClipboardManager::destroyShared()
{
    delete sharedInstance();
    sharedInstance() = nullptr;
}

// The index and the reuse record are renewed before the announcement, so that receivers of
// itemsChanged() find them matching the new list.
void ClipboardManager::setItems(const QList<ClipboardItem>& items)
{
    m_items = items;
    m_index.rebuild(m_items);
    m_reused.reset(m_items);
    announceItemsChanged();
}

void ClipboardManager::announceItemsChanged()
{
    Q_EMIT itemsChanged();
    scheduleSave();
}

// Goes through the list from the top and returns a copy; changing that copy does not change the
// history.
std::optional<ClipboardItem> ClipboardManager::item(const QUuid& id) const
{
    for (const ClipboardItem& i : m_items)
        if (i.id == id)
            return i;
    return std::nullopt;
}

void ClipboardManager::loadSettings()
{
    m_settings = StoreSettings::load(*m_services.defaults);
    // The sense is inverted: respecting the privacy markers means not reading contents that carry
    // them.
    m_services.pasteboard->setReadMarkedContents(!m_settings.respectPrivacyMarkers);
}

void ClipboardManager::setSettings(const StoreSettings& settings)
{
    // Both comparisons need the old settings, so they come before the assignment.
    const bool sortChanged = settings.sortSnippetsByUsage != m_settings.sortSnippetsByUsage;
    const bool suggestChanged = settings.suggestSnippets != m_settings.suggestSnippets;
    m_settings = settings;
    // These two keys are written as soon as they change; saveSettings()
    // leaves them alone.
    if (sortChanged)
        m_services.defaults->set(QStringLiteral("sortSnippetsByUsage"), m_settings.sortSnippetsByUsage);
    if (suggestChanged)
        m_services.defaults->set(QStringLiteral("suggestSnippets"), m_settings.suggestSnippets);
    // Passed on at once, so the new choice holds for the clipboard without waiting for
    // saveSettings().
    m_services.pasteboard->setReadMarkedContents(!m_settings.respectPrivacyMarkers);
    Q_EMIT settingsChanged();
}

void ClipboardManager::saveSettings() { m_settings.save(*m_services.defaults); }

void ClipboardManager::setCaptureSnoozedUntil(const std::optional<QDateTime>& until) { m_pause.setUntil(until); }

bool ClipboardManager::isCaptureSnoozed() const { return m_pause.isActive(); }

QDateTime ClipboardManager::distantFuture() { return CapturePause::distantFuture(); }

void ClipboardManager::pauseCapture(std::optional<double> seconds) { m_pause.pause(seconds); }

void ClipboardManager::resumeCapture() { m_pause.resume(); }

void ClipboardManager::handleScreenLocked()
{
    if (!m_settings.clearOnScreenLock)
        return;
    // An empty payload clears the clipboard. It goes through writeOwn() so that the change count
    // is recorded and the poll does not take the clearing for a new copy.
    writeOwn(PasteboardPayload());
    // The items held for undo go too, so a picker clear made before the lock can no longer be
    // taken back. The history list itself is not touched here.
    discardClearUndo();
    DiagnosticLogger::shared().log(QStringLiteral("CLIPBOARD_AUTOCLEARED"),
                                   {{QStringLiteral("trigger"), QStringLiteral("screen_lock")}});
}

void ClipboardManager::startPolling() { m_capture.startPolling(); }

void ClipboardManager::checkClipboard() { m_capture.checkClipboard(); }

int ClipboardManager::filesPerCopyLimit() const { return m_capture.filesPerCopyLimit(); }

void ClipboardManager::writeOwn(const PasteboardPayload& payload)
{
    m_capture.setLastChangeCount(m_services.pasteboard->write(payload));
}

void ClipboardManager::categorize(ClipboardItem& item) const { categorizer()(item); }

// The returned function holds the switches' state as a plain bool and no pointer to the store, so
// it keeps the settings of the moment it was made. With the switches off it removes a category the
// item already has.
std::function<void(ClipboardItem&)> ClipboardManager::categorizer() const
{
    return [on = m_settings.aiFeaturesEnabled && m_settings.autoCategorizeEnabled](ClipboardItem& item) {
        if (on)
            item.category = ItemClassifier::classify(item);
        else
            item.category.reset();
    };
}

void ClipboardManager::startSessionTimer()
{
    // Stopped before the length is looked at, so that switching the session length off also
    // cancels a wipe already counting down.
    m_sessionTimer.stop();
    const std::optional<qint64> ms = m_settings.sessionDurationMs();
    if (!ms)
        return;
    const int secondMs = m_services.timings.sessionSecondMs;
    // A shortened second scales the whole span: 60000 ms with secondMs at 10 gives 60000 * 10 /
    // 1000 = 600 ms. At the normal 1000 the value is passed on without going through floating
    // point.
    m_sessionTimer.start(secondMs == 1000 ? *ms : qint64(double(*ms) * secondMs / 1000.0));
}

void ClipboardManager::endSession()
{
    // A wipe the user did not ask for at that moment: the log tells why the
    // history went.
    DiagnosticLogger::shared().log(QStringLiteral("SESSION_WIPE"),
                                   {{QStringLiteral("items"), QString::number(m_items.size())},
                                    {QStringLiteral("pins"), QString::number(quickPins().size())},
                                    {QStringLiteral("seconds"), QString::number(m_settings.sessionDuration)}});
    clearAll();
}

} // namespace quorvane

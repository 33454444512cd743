/*
 * Times the saving and loading of the clipboard history and passes the disk work to a
 * HistorySaver, whose results come back as signals. A change starts a timer, saveDue asks for the
 * list, and the answer is save() or clearDue(). A background load runs from startLoading() through
 * queueLoad() to deliverLoaded(). Until it is delivered, m_loading makes save() leave only a flag
 * behind.
 */
#include "store/HistoryDisk.h"

#include "platform/Clock.h"
#include "store/DiagnosticLogger.h"
#include "store/HistorySaver.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace quorvane {

HistoryDisk::HistoryDisk(const QString& supportDir, const Clock& clock, int saveDelayMs, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_saveDelayMs(saveDelayMs)
    , m_file(std::make_unique<HistoryFile>(supportDir + QStringLiteral("/ClipboardHistory")))
    , m_saver(std::make_unique<HistorySaver>(*m_file))
{
    connect(m_saver.get(), &HistorySaver::loadFinished, this, &HistoryDisk::deliverLoaded);
    connect(m_saver.get(), &HistorySaver::saved, this, &HistoryDisk::onSaved);
    connect(m_saver.get(), &HistorySaver::imagesChecked, this, &HistoryDisk::onImagesChecked);
    connect(m_saver.get(), &HistorySaver::wiped, this, &HistoryDisk::onWiped);
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &HistoryDisk::saveDue);
}

HistoryDisk::~HistoryDisk()
{
    // A load still under way is of no use any more.
    m_saver->stopLoading();
    // Ends the writer while m_file and the fields its handlers use still exist.
    m_saver.reset();
}

// Asking for the path also creates the folder if it is missing.
QString HistoryDisk::historyDir() const { return m_file->historyDir(); }

QString HistoryDisk::imagesDir() const { return m_file->imagesDir(); }

// With a delay of 2000 ms, a change at 0 starts the timer and one at 500 does nothing more. One at
// 2100, if the timer has not been served yet, emits saveDue itself, and so does each later change
// until clearDue().
void HistoryDisk::noteChange()
{
    const QDateTime now = m_clock.now();
    if (!m_firstUnsavedChange) {
        m_firstUnsavedChange = now;
        m_saveTimer.start(m_saveDelayMs);
        return;
    }
    // Later changes never put the save off: a steady stream of copies would
    // otherwise keep the history from ever reaching the disk. The clock
    // decides too, for when the event loop was too busy for the timer.
    if (m_firstUnsavedChange->msecsTo(now) >= m_saveDelayMs)
        Q_EMIT saveDue();
}

void HistoryDisk::clearDue()
{
    // Both go together: with the old time left in place, the next change would not start the timer
    // again.
    m_saveTimer.stop();
    m_firstUnsavedChange.reset();
}

void HistoryDisk::save(const QList<ClipboardItem>& items)
{
    clearDue();
    if (m_loading) {
        // The items are not kept. The flag is enough, because the save that falls due after the
        // load is given the list as it is then.
        m_saveDeferred = true;
        return;
    }
    if (m_loadStopped)
        return;
    m_saver->save(items);
}

void HistoryDisk::waitUntilIdle() { m_saver->waitUntilIdle(); }

QList<ClipboardItem> HistoryDisk::load()
{
    // Runs on the calling thread and on the same HistoryFile the writer uses, so it must not
    // overlap work handed to the writer. No signal is emitted here; a file set aside shows only in
    // keptAsidePath().
    HistoryFile::LoadResult result = m_file->load();
    if (result.fileMovedAside)
        m_keptAside = result.movedAsidePath;
    return result.items;
}

void HistoryDisk::startLoading(bool readSoon)
{
    m_loading = true;
    // The reading starts once the start-up under way is over: the tray and
    // the gesture come first, with the machine to themselves.
    if (readSoon)
        QMetaObject::invokeMethod(this, [this] { readNow(); }, Qt::QueuedConnection);
}

void HistoryDisk::readNow()
{
    // finishLoading() may have delivered the history before this queued call got its turn.
    if (m_loading)
        queueLoad();
}

void HistoryDisk::queueLoad()
{
    // The flag is never cleared, so one object queues at most one background load.
    if (std::exchange(m_loadQueued, true))
        return;
    m_saver->load();
}

void HistoryDisk::finishLoading(bool stop)
{
    if (!m_loading)
        return;
    if (stop)
        m_saver->stopLoading();
    // Covers a load that readNow() has not queued yet; without it there would be no result to take
    // and m_loading would stay set.
    queueLoad();
    m_saver->waitUntilIdle();
    deliverLoaded();
}

void HistoryDisk::deliverLoaded()
{
    // Taken once: at quit the result may have been handed over already.
    std::optional<HistorySaver::Loaded> loaded = m_saver->takeLoaded();
    if (!loaded)
        return;
    // Cleared before the signals, so that a save() made from a loaded() handler is not deferred
    // again.
    m_loading = false;
    const HistoryFile::LoadResult& result = loaded->file;
    if (result.stopped) {
        // A stopped load carries no items; handing them on would pass an empty list off as the
        // history.
        m_loadStopped = true;
        DiagnosticLogger::shared().log(QStringLiteral("HISTORY_LOAD_STOPPED"));
        return;
    }
    if (result.fileMovedAside) {
        m_keptAside = result.movedAsidePath;
        Q_EMIT keptAside(result.movedAsidePath);
    }
    // The local variable hides the signal of the same name, hence this->.
    Q_EMIT this->loaded(result.items, loaded->index);
    if (std::exchange(m_saveDeferred, false))
        noteChange();
}

void HistoryDisk::checkImages(const QList<ClipboardItem>& items) { m_saver->checkImages(items); }

void HistoryDisk::setAsideImages(const QList<ClipboardItem>& items) { m_saver->setAsideImages(items); }

void HistoryDisk::restoreImages(const QList<ClipboardItem>& items) { m_saver->restoreImages(items); }

void HistoryDisk::removeSetAsideImages(const QList<ClipboardItem>& items) { m_saver->removeSetAsideImages(items); }

void HistoryDisk::wipe(const QList<ClipboardItem>& stillShown) { m_saver->wipe(stillShown); }

void HistoryDisk::adoptPictures(const QList<ClipboardItem>& items, bool savingToDisk, std::function<void()> adopted)
{
    m_saver->adoptPictures(items, savingToDisk, std::move(adopted));
}

void HistoryDisk::onSaved(const HistoryFile::SaveResult& result)
{
    if (!result.keptCopyPath.isEmpty()) {
        m_keptAside = result.keptCopyPath;
        Q_EMIT keptAside(result.keptCopyPath);
    }
    if (!result.picturesGone.isEmpty())
        Q_EMIT picturesGone(QSet<QUuid>(result.picturesGone.cbegin(), result.picturesGone.cend()));
    // The history may be written and a picture still fail: the error is then that of the first
    // failed picture. If the history itself was not written, its error takes that place.
    if (!result.historyWritten || result.imageWriteFailures > 0)
        Q_EMIT saveFailed(result.error);
}

void HistoryDisk::onWiped(const HistoryFile::WipeResult& result)
{
    if (!result.ok) {
        DiagnosticLogger::shared().logError(QStringLiteral("history_wipe"), result.error);
        Q_EMIT wipeFailed(result.error);
        return;
    }
    DiagnosticLogger::shared().log(QStringLiteral("HISTORY_DISK_WIPED"),
                                   {{QStringLiteral("trigger"), QStringLiteral("memory_only_enabled")}});
}

void HistoryDisk::onImagesChecked(const QList<HistoryFile::ImageCheck>& checks)
{
    QSet<QUuid> lost;
    QHash<QUuid, QImage> thumbnails;
    int unreadable = 0;
    for (const HistoryFile::ImageCheck& check : checks) {
        switch (check.state) {
        case HistoryFile::ImageState::Gone:
        case HistoryFile::ImageState::Damaged:
            lost.insert(check.id);
            break;
        case HistoryFile::ImageState::Unreadable:
            // Only counted, not reported as lost: the file may come within reach again.
            ++unreadable;
            break;
        case HistoryFile::ImageState::Whole:
            if (!check.thumbnail.isNull())
                thumbnails.insert(check.id, check.thumbnail);
            break;
        }
    }
    if (!lost.isEmpty() || unreadable > 0)
        DiagnosticLogger::shared().log(QStringLiteral("HISTORY_IMAGES_CHECKED"),
                                       {{QStringLiteral("lost"), QString::number(lost.size())},
                                        {QStringLiteral("unreadable"), QString::number(unreadable)}});
    // Emitted even when both are empty. An item in neither set was unreadable or had no picture in
    // the images folder to check.
    Q_EMIT imagesChecked(lost, thumbnails);
}

} // namespace quorvane

#pragma once

#include "store/ClipboardItem.h"
#include "store/HistoryFile.h"
#include "store/HistoryIndex.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class Clock;
class HistorySaver;

// The history on disk: its file and picture folder, the thread that writes
// them, and when the next save falls due. The store decides what the list
// holds and whether it may be saved at all; this part decides when, and
// reports what the disk did.
class HistoryDisk : public QObject {
    Q_OBJECT
public:
    // The history lives in supportDir/ClipboardHistory.
    HistoryDisk(const QString& supportDir, const Clock& clock, int saveDelayMs, QObject* parent = nullptr);
    // What was handed to the writer reaches the disk first.
    ~HistoryDisk() override;

    QString historyDir() const;
    QString imagesDir() const;

    // The list changed: a save falls due at most saveDelayMs after the
    // first change not yet handed over (saveDue).
    void noteChange();
    bool isSaveWaiting() const { return m_saveTimer.isActive(); }
    // A due save was dealt with (written, or not to be written at all).
    void clearDue();
    // Hands the list to the writer's thread and returns at once; it holds
    // every change so far, so a save still due is covered. While the file
    // is being read the list is not yet the whole history: the save waits
    // until it is (noteChange once loaded), and after a load given up it
    // never comes, so the file on disk stays as it was.
    void save(const QList<ClipboardItem>& items);
    // Waits until everything handed to the writer's thread is done.
    void waitUntilIdle();

    // Reads the history at start-up; a file that could not be read whole
    // is kept aside (keptAsidePath).
    QList<ClipboardItem> load();
    // The same on the writer's thread: the caller goes on at once, and
    // loaded() hands over the items on this object's thread. The read
    // starts on the next turn of the event loop, or, when not `readSoon`,
    // with readNow().
    void startLoading(bool readSoon = true);
    void readNow();
    bool isLoading() const { return m_loading; }
    // While loading: waits for the load (stopping it first when `stop`)
    // and hands over what it read before returning; for a quit, and for
    // what must see the whole history.
    void finishLoading(bool stop);
    std::optional<QString> keptAsidePath() const { return m_keptAside; }
    // Looks at the loaded pictures off the main thread (imagesChecked).
    void checkImages(const QList<ClipboardItem>& items);

    // The pictures of cleared items wait on disk while an undo may come.
    void setAsideImages(const QList<ClipboardItem>& items);
    void restoreImages(const QList<ClipboardItem>& items);
    void removeSetAsideImages(const QList<ClipboardItem>& items);
    // Empties the history folder; the pictures of `stillShown` stay in memory.
    void wipe(const QList<ClipboardItem>& stillShown);

    // Imported items' pictures stop depending on the backup's unpacked
    // folder, on the writer's thread: put into the picture folder and
    // synced before any later save names them, or held in memory while
    // nothing may reach the disk. `adopted` runs on this object's thread
    // once they no longer need the folder.
    void adoptPictures(const QList<ClipboardItem>& items, bool savingToDisk, std::function<void()> adopted);

Q_SIGNALS:
    void saveDue();
    // The items read in the background, and their index made there.
    void loaded(const QList<ClipboardItem>& items, const HistoryIndex& index);
    void keptAside(const QString& path);
    void saveFailed(const QString& error);
    void wipeFailed(const QString& error);
    // Pictures gone or damaged, and the thumbnails of the whole ones.
    void imagesChecked(const QSet<QUuid>& lost, const QHash<QUuid, QImage>& thumbnails);
    // A save found the picture files of these items gone and left them out.
    void picturesGone(const QSet<QUuid>& items);

private:
    void queueLoad();
    void deliverLoaded();
    void onSaved(const HistoryFile::SaveResult& result);
    void onWiped(const HistoryFile::WipeResult& result);
    void onImagesChecked(const QList<HistoryFile::ImageCheck>& checks);

    const Clock& m_clock;
    const int m_saveDelayMs;
    QTimer m_saveTimer;
    // When the oldest change not yet handed to the writer was made.
    std::optional<QDateTime> m_firstUnsavedChange;
    std::optional<QString> m_keptAside;
    bool m_loading = false;
    bool m_loadQueued = false;
    // The load was given up: the file holds more than memory ever will.
    bool m_loadStopped = false;
    bool m_saveDeferred = false;
    std::unique_ptr<HistoryFile> m_file;
    // After the file: the writer's thread works on it until the writer ends.
    std::unique_ptr<HistorySaver> m_saver;
};

} // namespace quorvane

#pragma once

#include "store/HistoryFile.h"
#include "store/HistoryIndex.h"

#include <QList>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvane {

// Does the history file's work on a thread of its own, so that reading or
// writing a long history (or one very large text) never holds up the main
// thread: the main thread hands over a copy of the list (cheap: items
// share their data) and goes on. Jobs run one at a time, in the order
// given; a save still waiting behind the running job is replaced by a
// newer one, so the latest list wins and saves never overlap. Results
// come back on the thread that made the saver.
//
// A save that found long texts still being written (HistoryFile) is made
// again once they are on disk, unless a newer save comes first: so the
// copies after a huge one reach the disk at once, and the huge one joins
// them when its text is written.
class HistorySaver : public QObject {
    Q_OBJECT
public:
    explicit HistorySaver(HistoryFile& file, QObject* parent = nullptr);
    // Finishes the jobs handed over so far.
    ~HistorySaver() override;

    // Reads the history file; loadFinished() tells when takeLoaded() has
    // the result. Given first, it runs before any other job.
    void load();
    // Ends a load under way at its next record; its result is then a
    // stopped one.
    void stopLoading();
    // What a load gives: the file's items, and their index, made on the
    // saver's thread as well.
    struct Loaded {
        HistoryFile::LoadResult file;
        HistoryIndex index;
    };
    // The result of the finished load, once; none before it finished or
    // after it was taken.
    std::optional<Loaded> takeLoaded();

    void save(const QList<ClipboardItem>& items);
    void checkImages(const QList<ClipboardItem>& items);
    void setAsideImages(const QList<ClipboardItem>& items);
    void restoreImages(const QList<ClipboardItem>& items);
    void removeSetAsideImages(const QList<ClipboardItem>& items);
    // HistoryFile::adoptPictures; `adopted` runs on this object's thread
    // once it is done.
    void adoptPictures(const QList<ClipboardItem>& items, bool toDisk, std::function<void()> adopted);
    // Empties the history folder; saves still waiting are dropped.
    void wipe(const QList<ClipboardItem>& stillShown);

    // Blocks until every job handed over so far is done, and the long texts
    // of its saves are in the history file.
    void waitUntilIdle();

Q_SIGNALS:
    void loadFinished();
    void saved(const HistoryFile::SaveResult& result);
    void imagesChecked(const QList<HistoryFile::ImageCheck>& checks);
    void wiped(const HistoryFile::WipeResult& result);

private:
    enum class Kind { Load, Save, CheckImages, SetAside, Restore, RemoveSetAside, AdoptPictures, Wipe };
    struct Job {
        Kind kind;
        QList<ClipboardItem> items;
        bool toDisk = false;
        std::function<void()> done;
    };

    void push(Job job);
    void run();
    void perform(const Job& job);
    bool isIdle() const;

    HistoryFile& m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    // The list of the last save, while its long texts are being written.
    std::optional<QList<ClipboardItem>> m_saveAgain;
    // A long text was written (or failed to be) since the last look.
    bool m_textWritten = false;
    std::atomic<bool> m_stopLoading{false};
    std::optional<Loaded> m_loaded;
    std::thread m_thread;
};

} // namespace quorvane

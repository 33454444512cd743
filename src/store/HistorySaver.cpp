#include "store/HistorySaver.h"

#include "platform/HeapPolicy.h"

#include <QMetaObject>

#include <utility>

namespace quorvane {

HistorySaver::HistorySaver(HistoryFile& file, QObject* parent)
    : QObject(parent), m_file(file), m_thread([this] { run(); })
{
    m_file.setTextsWrittenHandler([this] {
        {
            std::lock_guard lock(m_mutex);
            m_textWritten = true;
        }
        m_wake.notify_all();
    });
}

HistorySaver::~HistorySaver()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_file.setTextsWrittenHandler({});
}

void HistorySaver::load() { push({Kind::Load, {}}); }

void HistorySaver::stopLoading() { m_stopLoading.store(true, std::memory_order_relaxed); }

std::optional<HistorySaver::Loaded> HistorySaver::takeLoaded()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_loaded, std::nullopt);
}

void HistorySaver::save(const QList<ClipboardItem>& items)
{
    {
        std::lock_guard lock(m_mutex);
        // Only a save at the end of the queue may be replaced: one before a
        // move of pictures must still run before it.
        if (!m_jobs.empty() && m_jobs.back().kind == Kind::Save) {
            m_jobs.back().items = items;
            return;
        }
    }
    push({Kind::Save, items});
}

void HistorySaver::checkImages(const QList<ClipboardItem>& items) { push({Kind::CheckImages, items}); }

void HistorySaver::setAsideImages(const QList<ClipboardItem>& items) { push({Kind::SetAside, items}); }

void HistorySaver::restoreImages(const QList<ClipboardItem>& items) { push({Kind::Restore, items}); }

void HistorySaver::removeSetAsideImages(const QList<ClipboardItem>& items) { push({Kind::RemoveSetAside, items}); }

void HistorySaver::adoptPictures(const QList<ClipboardItem>& items, bool toDisk, std::function<void()> adopted)
{
    push({Kind::AdoptPictures, items, toDisk, std::move(adopted)});
}

void HistorySaver::wipe(const QList<ClipboardItem>& stillShown)
{
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_jobs, [](const Job& job) { return job.kind == Kind::Save; });
        m_saveAgain.reset();
    }
    push({Kind::Wipe, stillShown});
}

void HistorySaver::push(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool HistorySaver::isIdle() const { return m_jobs.empty() && !m_busy && !m_saveAgain && !m_textWritten; }

void HistorySaver::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return isIdle(); });
}

void HistorySaver::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return (m_stopping && !m_saveAgain) || !m_jobs.empty() || m_textWritten; });
        // With nothing newer to save, the last save is made again with the
        // texts written since.
        if (m_jobs.empty() && std::exchange(m_textWritten, false) && m_saveAgain)
            m_jobs.push_back({Kind::Save, *std::exchange(m_saveAgain, std::nullopt)});
        if (m_jobs.empty()) {
            m_idle.notify_all();
            // Jobs still queued at the end, and the saves their texts
            // call for, are done before the thread ends.
            if (m_stopping && !m_saveAgain)
                return;
            continue;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        perform(job);
        // The job's copy of the list goes before the saver counts as idle.
        job.items.clear();
        lock.lock();
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}

namespace {

// Items from which a save's leftovers are worth handing back.
constexpr qsizetype longHistory = 1000;

} // namespace

void HistorySaver::perform(const Job& job)
{
    // Results are queued to this object's thread; a saver gone by then
    // takes them with it.
    switch (job.kind) {
    case Kind::Load: {
        Loaded result{m_file.load(&m_stopLoading), {}};
        // Indexing a long history costs about as much as reading it: done
        // here, the main thread only takes the keys over.
        if (!result.file.stopped)
            result.index.rebuild(result.file.items);
        {
            std::lock_guard lock(m_mutex);
            m_loaded = std::move(result);
        }
        QMetaObject::invokeMethod(this, [this] { Q_EMIT loadFinished(); }, Qt::QueuedConnection);
        break;
    }
    case Kind::Save: {
        const HistoryFile::SaveResult result = m_file.save(job.items);
        {
            std::lock_guard lock(m_mutex);
            if (result.textsWriting > 0)
                m_saveAgain = job.items;
            else
                m_saveAgain.reset();
        }
        // The encoded pictures handed to their files were large blocks, and
        // a long history's records were many small ones: this thread's heap
        // would keep them (tens of MB at 50,000 texts) for good.
        if (result.imagesWritten > 0 || job.items.size() >= longHistory)
            returnFreedMemory();
        QMetaObject::invokeMethod(this, [this, result] { Q_EMIT saved(result); }, Qt::QueuedConnection);
        break;
    }
    case Kind::CheckImages: {
        const QList<HistoryFile::ImageCheck> checks = m_file.checkImages(job.items);
        QMetaObject::invokeMethod(this, [this, checks] { Q_EMIT imagesChecked(checks); }, Qt::QueuedConnection);
        break;
    }
    case Kind::SetAside:
        m_file.setAsideImages(job.items);
        break;
    case Kind::Restore:
        m_file.restoreImages(job.items);
        break;
    case Kind::RemoveSetAside:
        m_file.removeSetAsideImages(job.items);
        break;
    case Kind::AdoptPictures:
        m_file.adoptPictures(job.items, job.toDisk);
        if (job.done)
            QMetaObject::invokeMethod(this, job.done, Qt::QueuedConnection);
        break;
    case Kind::Wipe: {
        const HistoryFile::WipeResult result = m_file.wipe(job.items);
        {
            // The texts a save still waited for went with the folder.
            std::lock_guard lock(m_mutex);
            m_saveAgain.reset();
        }
        QMetaObject::invokeMethod(this, [this, result] { Q_EMIT wiped(result); }, Qt::QueuedConnection);
        break;
    }
    }
}

} // namespace quorvane

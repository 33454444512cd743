// The store's history on disk: when a save is due, the read at start-up and
// what copies made meanwhile become, the pictures checked after it, and an
// imported backup merged in.
#include "store/ClipboardManager.h"

#include "platform/Clock.h"
#include "store/DiagnosticLogger.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <algorithm>
#include <utility>

namespace quorvane {

void ClipboardManager::wipeClipboardHistoryFromDisk()
{
    // The items stay in memory, and so must their pictures.
    m_disk->wipe(m_items + m_clearUndoStash.items());
}

ImportSummary ClipboardManager::mergeImportedHistory(const ImportMerge::Incoming& backup,
                                                   std::function<void()> picturesAdopted)
{
    completeHistoryLoad();
    const std::optional<qint64> age = ageSeconds(m_settings.retentionPeriod);
    ImportMerge::Current current{m_items, m_clearUndoStash.items(), quickPins(), pinnedItems(),
                                 m_settings.maxRemember, std::nullopt};
    if (age)
        current.retentionCutOff = m_services.clock->now().addSecs(-*age);
    const ImportMerge::Outcome merged = ImportMerge::merge(current, backup);

    QList<ClipboardItem> importedPictures;
    for (const ClipboardItem& item : merged.items)
        if (item.isImage && merged.importedIds.contains(item.id))
            importedPictures.append(item);
    m_items = merged.items;
    m_index.rebuild(m_items, backup.index);
    m_reused.reset(m_items);
    announceItemsChanged();
    // Copying and syncing a hundred large pictures takes most of a second:
    // the writer's thread does it, before the save below.
    m_disk->adoptPictures(importedPictures, m_settings.saveHistoryToDisk,
                          [this, importedPictures, done = std::move(picturesAdopted)] {
                              m_thumbnailBackfill.make(importedPictures);
                              if (done)
                                  done();
                          });
    if (!merged.addedPins.isEmpty()) {
        setQuickPins(quickPins() + merged.addedPins);
        saveQuickPins();
    }
    if (!merged.addedSnippets.isEmpty()) {
        setPinnedItems(pinnedItems() + merged.addedSnippets);
        savePinnedItems();
    }

    const ImportSummary& summary = merged.summary;
    if (m_settings.saveHistoryToDisk)
        saveClipboardHistory();
    DiagnosticLogger::shared().log(QStringLiteral("HISTORY_IMPORT_MERGED"),
                                   {{QStringLiteral("imported"), QString::number(summary.imported)},
                                    {QStringLiteral("duplicates"), QString::number(summary.duplicates)},
                                    {QStringLiteral("trimmed"), QString::number(summary.trimmedByCap)},
                                    {QStringLiteral("pins"), QString::number(summary.pinsAdded)},
                                    {QStringLiteral("snippets"), QString::number(summary.snippetsAdded)}});
    return summary;
}

qsizetype ClipboardManager::importableItemCount() const
{
    const qsizetype max = qMax(1, m_settings.maxRemember);
    // While the history is still being read it counts at its maximum.
    return max + qMax(m_items.size(), max) + m_clearUndoStash.items().size();
}

void ClipboardManager::scheduleSave() { m_disk->noteChange(); }

void ClipboardManager::saveWhenDue()
{
    m_disk->clearDue();
    if (m_settings.saveHistoryToDisk)
        saveClipboardHistory();
}

QString ClipboardManager::clipboardHistoryDir() const { return m_disk->historyDir(); }

QString ClipboardManager::clipboardImageCacheDir() const { return m_disk->imagesDir(); }

std::optional<QString> ClipboardManager::historyKeptAsidePath() const { return m_disk->keptAsidePath(); }

void ClipboardManager::saveClipboardHistory() { m_disk->save(m_items); }

void ClipboardManager::flushPendingSave()
{
    // Quitting while the history is read: with nothing copied meanwhile,
    // the file is the whole history already and the reading stops;
    // otherwise the copies join the rest before the save.
    if (m_disk->isLoading())
        m_disk->finishLoading(m_items.isEmpty());
    if (m_disk->isSaveWaiting())
        saveWhenDue();
    waitForHistoryWrites();
}

void ClipboardManager::waitForHistoryWrites() { m_disk->waitUntilIdle(); }

void ClipboardManager::loadClipboardHistory()
{
    const QList<ClipboardItem> loaded = m_disk->load();
    if (!loaded.isEmpty()) {
        m_items = loaded;
        m_index.rebuild(m_items);
        m_reused.reset(m_items);
        Q_EMIT itemsChanged();
    }
    checkLoadedImages();
}

bool ClipboardManager::isHistoryLoading() const { return m_disk->isLoading(); }

void ClipboardManager::startHistoryRead() { m_disk->readNow(); }

void ClipboardManager::takeLoadedHistory(const QList<ClipboardItem>& loaded, const HistoryIndex& loadedIndex)
{
    const bool copiedMeanwhile = !m_items.isEmpty();
    if (!copiedMeanwhile) {
        // The file alone is the whole history, kept as it was, and indexed
        // already: nothing of it is copied or looked at again here.
        m_items = loaded;
        m_index = loadedIndex;
    } else {
        // What was copied while the file was read is newer than all of it
        // and stays on top; a text the file holds as well is kept once, as
        // a copy of it would have been.
        QSet<QUuid> covered; // loaded items a copy stands for
        for (const ClipboardItem& item : std::as_const(m_items)) {
            covered.insert(item.id);
            if (m_settings.removeDuplicates && !item.isImage)
                for (const QUuid& id : loadedIndex.nonImagesWithContent(HistoryIndex::canonical(item.content)))
                    covered.insert(id);
        }
        QList<ClipboardItem> list = m_items;
        list.reserve(m_items.size() + loaded.size());
        for (const ClipboardItem& item : loaded)
            if (!covered.contains(item.id))
                list.append(item);
        // Cut to the maximum as a copy would be.
        const qsizetype max = qMax(1, m_settings.maxRemember);
        if (list.size() > max)
            list.resize(max);
        m_items = std::move(list);
        m_index.rebuild(m_items, loadedIndex);
    }
    m_reused.reset(m_items);
    Q_EMIT itemsChanged();
    if (copiedMeanwhile)
        scheduleSave();
    checkLoadedImages();
    sweepExpiredItems();
    bulkClassifyExistingItems();
    Q_EMIT historyLoaded();
}

void ClipboardManager::completeHistoryLoad() { m_disk->finishLoading(false); }

void ClipboardManager::checkLoadedImages()
{
    // The pictures were taken on trust; they are looked at once start-up is
    // over, off the main thread.
    const bool anyImage =
        std::any_of(m_items.cbegin(), m_items.cend(), [](const ClipboardItem& item) { return item.isImage; });
    if (anyImage) {
        QMetaObject::invokeMethod(this, [this] { m_disk->checkImages(m_items); }, Qt::QueuedConnection);
    }
}

void ClipboardManager::showCheckedImages(const QSet<QUuid>& lost, const QHash<QUuid, QImage>& thumbnails)
{
    // The rows show their pictures from now on. Thumbnails are not part of
    // the saved record: no save for them.
    bool shown = false;
    for (ClipboardItem& item : m_items) {
        const auto it = thumbnails.constFind(item.id);
        if (it != thumbnails.cend() && item.thumbnail().isNull()) {
            item.setThumbnail(*it);
            shown = true;
        }
    }
    if (!dropItemsOfLostPictures(lost) && shown)
        Q_EMIT itemsChanged();
}

bool ClipboardManager::dropItemsOfLostPictures(const QSet<QUuid>& lost)
{
    if (lost.isEmpty())
        return false;
    const qsizetype before = m_items.size();
    m_items.removeIf([&](const ClipboardItem& item) { return lost.contains(item.id); });
    if (m_items.size() == before)
        return false;
    for (const QUuid& id : lost) {
        m_index.remove(id);
        m_reused.remove(id);
    }
    announceItemsChanged();
    return true;
}

void ClipboardManager::saveHistoryIfEnabled()
{
    if (m_settings.saveHistoryToDisk)
        saveClipboardHistory();
}

} // namespace quorvane

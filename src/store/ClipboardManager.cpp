#include "store/ClipboardManager.h"

#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "store/ItemClassifier.h"
#include "store/ScreenshotWatcher.h"
#include "store/DiagnosticLogger.h"
#include "store/PerceivedText.h"
#include "store/SnippetSuggestionEngine.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {

namespace {

ClipboardManager*& sharedInstance()
{
    static ClipboardManager* instance = nullptr;
    return instance;
}

constexpr int customLabelLength = 80;

// The services with the system clock where none was given.
ClipboardManager::Services withClock(ClipboardManager::Services services)
{
    if (!services.clock)
        services.clock = &Clock::system();
    return services;
}

// A label as stored: on one line, trimmed, at most 80 characters; none
// when nothing is left.
std::optional<QString> cleanedLabel(const std::optional<QString>& label)
{
    if (!label)
        return std::nullopt;
    QString text = *label;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text = PerceivedText::left(text.trimmed(), customLabelLength);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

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
    , m_suggestions(*services.defaults, m_settings, m_items, m_quickPins, m_snippets)
    , m_disk(std::make_unique<HistoryDisk>(services.supportDir, *m_services.clock, services.timings.saveDelayMs))
{
    Q_ASSERT(services.pasteboard && services.frontApplication && services.defaults);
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
    if (!m_services.userFolders)
        return;
    if (!m_screenshotWatcher) {
        ScreenshotWatcher::Services watch =
            ScreenshotWatcher::systemServices(m_services.supportDir, [this] { return isCaptureSnoozed(); },
                                              *m_services.userFolders);
        // File times are the file system's: they are compared with the
        // real clock, whatever clock the store keeps.
        watch.intervalMs = qMax(1, m_services.timings.screenshotScanMs);
        m_screenshotWatcher = new ScreenshotWatcher(watch, this);
        connect(m_screenshotWatcher, &ScreenshotWatcher::screenshotFound, this, [this](ClipboardItem item) {
            categorize(item);
            insertImage(std::move(item));
        });
    }
    m_screenshotWatcher->start();
}

void ClipboardManager::ignoreOwnSavedPicture(const QString& path)
{
    if (m_screenshotWatcher)
        m_screenshotWatcher->ignoreOwnFile(path);
}

void ClipboardManager::sweepExpiredItems()
{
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
            if (removed == 0)
                return;
            setItems(kept);
            DiagnosticLogger::shared().log(QStringLiteral("RETENTION_SWEEP"),
                                           {{QStringLiteral("removed"), QString::number(removed)},
                                            {QStringLiteral("period"), rawValue(m_settings.retentionPeriod)}});
        },
        Qt::QueuedConnection);
}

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

std::optional<ClipboardItem> ClipboardManager::mergeItems(const QList<ClipboardItem>& items,
                                                         const QString& separator)
{
    QList<ClipboardItem> texts;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(texts),
                 [](const ClipboardItem& item) { return item.isText(); });
    if (texts.isEmpty())
        return std::nullopt;
    if (texts.size() == 1)
        return texts.first();
    // In the order they were copied, whatever order they were chosen in.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const ClipboardItem& a, const ClipboardItem& b) { return a.timestamp < b.timestamp; });
    QStringList contents;
    for (const ClipboardItem& text : texts)
        contents.append(text.content);
    ClipboardItem merged = ClipboardItem::makeText(contents.join(separator));
    merged.timestamp = m_services.clock->now();
    merged.sourceApp = QStringLiteral("Quorvane");
    merged.isMerged = true;
    merged.mergedCount = int(texts.size());
    merged.isCode = std::any_of(texts.cbegin(), texts.cend(), [](const ClipboardItem& t) { return t.isCode; });
    QMetaObject::invokeMethod(this, [this, merged] { insertAtTop(merged); }, Qt::QueuedConnection);
    return merged;
}

void ClipboardManager::bulkClassifyExistingItems()
{
    if (!m_settings.aiFeaturesEnabled || !m_settings.autoCategorizeEnabled)
        return;
    // On a later turn, so that start-up is not held up; a store gone by
    // then takes the work with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QList<ClipboardItem> list = m_items;
            int classified = 0;
            for (ClipboardItem& item : list) {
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
            Q_EMIT rulePassFinished();
        },
        Qt::QueuedConnection);
}

ClipboardManager::~ClipboardManager()
{
    // What was handed to the history's thread reaches the disk before the
    // rest of the store goes.
    m_disk.reset();
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

ClipboardManager& ClipboardManager::shared()
{
    Q_ASSERT(sharedInstance());
    return *sharedInstance();
}

bool ClipboardManager::exists() { return sharedInstance() != nullptr; }

ClipboardManager& ClipboardManager::create(const Services& services)
{
    if (!sharedInstance())
        sharedInstance() = new ClipboardManager(services);
    return *sharedInstance();
}

void ClipboardManager::destroyShared()
{
    delete sharedInstance();
    sharedInstance() = nullptr;
}

void ClipboardManager::setItems(const QList<ClipboardItem>& items)
{
    m_items = items;
    m_index.rebuild(m_items);
    announceItemsChanged();
}

void ClipboardManager::announceItemsChanged()
{
    Q_EMIT itemsChanged();
    scheduleSave();
}

std::optional<ClipboardItem> ClipboardManager::item(const QUuid& id) const
{
    for (const ClipboardItem& i : m_items)
        if (i.id == id)
            return i;
    return std::nullopt;
}

void ClipboardManager::scheduleSave() { m_disk->noteChange(); }

void ClipboardManager::saveWhenDue()
{
    m_disk->clearDue();
    if (m_settings.saveHistoryToDisk)
        saveClipboardHistory();
}

void ClipboardManager::loadSettings()
{
    m_settings = StoreSettings::load(*m_services.defaults);
    m_services.pasteboard->setReadMarkedContents(!m_settings.respectPrivacyMarkers);
}

void ClipboardManager::setSettings(const StoreSettings& settings)
{
    const bool sortChanged = settings.sortSnippetsByUsage != m_settings.sortSnippetsByUsage;
    const bool suggestChanged = settings.suggestSnippets != m_settings.suggestSnippets;
    m_settings = settings;
    // These two keys are written as soon as they change; saveSettings()
    // leaves them alone.
    if (sortChanged)
        m_services.defaults->set(QStringLiteral("sortSnippetsByUsage"), m_settings.sortSnippetsByUsage);
    if (suggestChanged)
        m_services.defaults->set(QStringLiteral("suggestSnippets"), m_settings.suggestSnippets);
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
    writeOwn(PasteboardPayload());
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

const QList<ClipboardItem>& ClipboardManager::capturedHistory() const { return m_items; }

void ClipboardManager::replaceTop(const ClipboardItem& item)
{
    QList<ClipboardItem> list = m_items;
    list.first() = item;
    setItems(list);
}

void ClipboardManager::insertAtTop(ClipboardItem item, const HistoryIndex::TextKeys* keys)
{
    const QString type = item.isFile ? QStringLiteral("file")
                       : item.isImage ? QStringLiteral("image")
                                      : QStringLiteral("text");
    DiagnosticLogger::shared().logClipboardCapture(type, item.sourceApp);
    putOnTop(std::move(item), keys);
    cutToMaximum();
    announceItemsChanged();
}

void ClipboardManager::putOnTop(ClipboardItem item, const HistoryIndex::TextKeys* keys)
{
    if (keys)
        m_index.addOnTop(item, *keys);
    else
        m_index.addOnTop(item);
    m_items.prepend(std::move(item));
}

void ClipboardManager::cutToMaximum()
{
    const int max = qMax(1, m_settings.maxRemember);
    if (m_items.size() <= max)
        return;
    for (qsizetype i = max; i < m_items.size(); ++i)
        m_index.remove(m_items.at(i).id);
    m_items.resize(max);
}

void ClipboardManager::removeItems(const QList<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    const QSet<QUuid> gone(ids.cbegin(), ids.cend());
    m_items.removeIf([&](const ClipboardItem& item) { return gone.contains(item.id); });
    for (const QUuid& id : gone)
        m_index.remove(id);
}

bool ClipboardManager::isRepeatOfTop(const ClipboardItem& top, const ClipboardItem& item) const
{
    if (item.isFile)
        return top.isFile && top.fileURL == item.fileURL;
    // The same size alone does not make the same picture: a second
    // screenshot of the same area is a new item.
    if (item.isImage)
        return top.isImage && top.imageSize && item.imageSize && *top.imageSize == *item.imageSize
            && !top.image.isNull() && top.image.pixelDigest() == item.image.pixelDigest();
    return false;
}

void ClipboardManager::insertCopiedFiles(const QList<ClipboardItem>& items)
{
    // Each file sees the history as the one before it left it, so that the
    // last file of the copy ends on top; the list changes, is saved and is
    // logged once for the whole copy.
    qsizetype added = 0;
    qsizetype pictures = 0;
    QString onlyType;
    std::optional<QString> source;
    for (const ClipboardItem& item : items) {
        if (!m_items.isEmpty() && isRepeatOfTop(m_items.first(), item))
            continue;
        ++added;
        pictures += item.isImage ? 1 : 0;
        onlyType = item.isImage ? QStringLiteral("image") : QStringLiteral("file");
        source = item.sourceApp;
        putOnTop(item);
    }
    if (added == 0)
        return;
    if (added == 1) {
        DiagnosticLogger::shared().logClipboardCapture(onlyType, source);
    } else {
        LogDetails details{{QStringLiteral("type"), QStringLiteral("file")},
                           {QStringLiteral("count"), QString::number(added)}};
        if (pictures > 0)
            details.insert(QStringLiteral("images"), QString::number(pictures));
        if (source)
            details.insert(QStringLiteral("source"), *source);
        DiagnosticLogger::shared().log(QStringLiteral("CLIPBOARD_CAPTURE"), details);
    }
    cutToMaximum();
    announceItemsChanged();
}

void ClipboardManager::insertImage(ClipboardItem item)
{
    if (!m_items.isEmpty() && isRepeatOfTop(m_items.first(), item))
        return;
    insertAtTop(std::move(item));
}

void ClipboardManager::insertText(ClipboardItem item, const HistoryIndex::TextKeys& keys)
{
    // Canonically equivalent texts are the same text; the item keeps the
    // text exactly as it was copied. The keys were worked out with the
    // item, off this thread: nothing here reads the whole of a long text
    // more than to compare it with one of the same length.
    if (!m_items.isEmpty()) {
        const ClipboardItem& top = m_items.first();
        const std::optional<QString> topCanonical = m_index.canonicalOf(top.id);
        if ((topCanonical ? *topCanonical : HistoryIndex::canonical(top.content)) == keys.canonical) {
            recordSuggestionUse(top.id, std::nullopt);
            return;
        }
    }

    // The history as it was before this insert.
    if (const auto earlierId = m_index.newestTextWithKey(keys)) {
        if (const ClipboardItem* earlier = itemById(*earlierId)) {
            item.suggestUseCount = earlier->suggestUseCount + 1;
            item.suggestFirstUseAt = earlier->suggestFirstUseAt.value_or(earlier->timestamp);
            item.suggestLastUseAt = m_services.clock->now();
        }
    }

    if (m_settings.removeDuplicates)
        removeItems(m_index.nonImagesWithContent(keys));
    const QUuid id = item.id;
    const bool uncategorized = !item.category;
    insertAtTop(std::move(item), &keys);
    if (uncategorized && m_settings.aiFeaturesEnabled && m_settings.autoCategorizeEnabled)
        Q_EMIT uncategorizedText(id);
}

const ClipboardItem* ClipboardManager::itemById(const QUuid& id) const
{
    for (const ClipboardItem& item : m_items)
        if (item.id == id)
            return &item;
    return nullptr;
}

bool ClipboardManager::paste(const ClipboardItem& item)
{
    const std::optional<PasteboardPayload> payload = payloadToPaste(item);
    if (!payload)
        return false;
    writeOwn(*payload);
    return true;
}

std::optional<PasteboardPayload> ClipboardManager::payloadToPaste(const ClipboardItem& item)
{
    if (PasteboardWriter::lacksItsFile(item)) {
        refusePaste({item});
        return std::nullopt;
    }
    DiagnosticLogger::shared().logPaste(PasteboardWriter::logType(item), 1);
    if (item.isText() && !(m_pasteQueueActive && m_pasteQueueActive())) {
        const QUuid id = item.id;
        const QString content = item.content;
        QMetaObject::invokeMethod(this, [this, id, content] { recordSuggestionUse(id, content); },
                                  Qt::QueuedConnection);
    }
    return m_writer.payloadFor(item);
}

void ClipboardManager::refusePaste(const QList<ClipboardItem>& missing)
{
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_SKIPPED"),
                                   {{QStringLiteral("reason"), QStringLiteral("file-missing")},
                                    {QStringLiteral("count"), QString::number(missing.size())}});
    Q_EMIT pasteRefused(missingFileNotice(missing));
}

QString ClipboardManager::missingFileNotice(const QList<ClipboardItem>& missing)
{
    if (missing.size() != 1)
        return QStringLiteral("Couldn't paste %1 items \u2014 their files are missing").arg(missing.size());
    const ClipboardItem& item = missing.first();
    const QString name = item.customLabel.has_value() && !item.customLabel->trimmed().isEmpty() ? *item.customLabel
                                                                                                : item.preview;
    return QStringLiteral("Couldn't paste \u201C") + name + QStringLiteral("\u201D \u2014 its file is missing");
}

void ClipboardManager::insertToolResult(const ClipboardItem& item)
{
    insertToolResult(item, m_writer.payloadFor(item));
}

void ClipboardManager::insertToolResult(const ClipboardItem& item, const PasteboardPayload& payload)
{
    putOnTop(item);
    cutToMaximum();
    announceItemsChanged();
    writeOwn(payload);
}

bool ClipboardManager::pasteMultiple(const QList<ClipboardItem>& items)
{
    const std::optional<PasteboardPayload> payload = payloadToPasteMultiple(items);
    if (!payload)
        return false;
    writeOwn(*payload);
    return true;
}

std::optional<PasteboardPayload> ClipboardManager::payloadToPasteMultiple(const QList<ClipboardItem>& items)
{
    QList<ClipboardItem> kept, missing;
    for (const ClipboardItem& item : items)
        (PasteboardWriter::lacksItsFile(item) ? missing : kept).append(item);
    if (!missing.isEmpty())
        refusePaste(missing);
    if (kept.isEmpty() && !missing.isEmpty())
        return std::nullopt;
    DiagnosticLogger::shared().logPaste(PasteboardWriter::logType(kept), static_cast<int>(kept.size()));
    return m_writer.payloadFor(kept);
}

void ClipboardManager::recordSuggestionUse(const QUuid& itemId, const std::optional<QString>& contentFallback)
{
    const ClipboardItem* found = itemById(itemId);
    if (!found && contentFallback && !contentFallback->isEmpty()) {
        if (const auto id = m_index.newestTextWithKey(SnippetSuggestionEngine::normalizedKey(*contentFallback)))
            found = itemById(*id);
    }
    if (!found || !found->isText())
        return;
    // Changed in place: the text stays, so the index stays as it is.
    ClipboardItem& it = m_items[found - m_items.constData()];
    it.suggestUseCount += 1;
    if (!it.suggestFirstUseAt)
        it.suggestFirstUseAt = it.timestamp;
    it.suggestLastUseAt = m_services.clock->now();
    announceItemsChanged();
}

bool ClipboardManager::isSuggestedSnippet(const ClipboardItem& item) const { return m_suggestions.isSuggested(item); }

bool ClipboardManager::isSuggestedContent(const QString& text) const { return m_suggestions.isSuggestedText(text); }

bool ClipboardManager::hasActiveSnippetSuggestion() const { return m_suggestions.anySuggested(); }

void ClipboardManager::dismissSuggestion(const QString& content)
{
    m_suggestions.dismiss(content);
    // Rows marked for this text lose their mark.
    Q_EMIT itemsChanged();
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
        if (it != thumbnails.cend() && item.thumbnail.isNull()) {
            item.thumbnail = *it;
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
    for (const QUuid& id : lost)
        m_index.remove(id);
    announceItemsChanged();
    return true;
}

void ClipboardManager::saveHistoryIfEnabled()
{
    if (m_settings.saveHistoryToDisk)
        saveClipboardHistory();
}

// --- History operations ---------------------------------------------------

void ClipboardManager::remove(const ClipboardItem& item)
{
    const QUuid id = item.id;
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            QList<ClipboardItem> kept;
            kept.reserve(m_items.size());
            for (const ClipboardItem& i : m_items)
                if (i.id != id)
                    kept.append(i);
            if (kept.size() != m_items.size())
                setItems(kept);
        },
        Qt::QueuedConnection);
}

void ClipboardManager::clearAll()
{
    completeHistoryLoad();
    // The wipe cannot be undone, so nothing of an earlier picker clear may
    // come back after it either.
    discardClearUndo();
    QMetaObject::invokeMethod(
        this,
        [this] {
            setItems({});
            setQuickPins({});
            saveQuickPins();
            saveHistoryIfEnabled();
        },
        Qt::QueuedConnection);
    startSessionTimer();
}

int ClipboardManager::clear(const QDateTime& since)
{
    completeHistoryLoad();
    QList<ClipboardItem> removed;
    QList<ClipboardItem> kept;
    for (const ClipboardItem& i : m_items)
        (i.timestamp >= since ? removed : kept).append(i);
    if (removed.isEmpty())
        return 0;
    // Stashed first: the pictures are set aside before any save can sweep them.
    const int held = stashForUndo(removed);
    setItems(kept);
    saveHistoryIfEnabled();
    DiagnosticLogger::shared().log(QStringLiteral("CLEAR_RECENT"),
                                   {{QStringLiteral("count"), QString::number(removed.size())}});
    return held;
}

int ClipboardManager::clearAllFromPicker()
{
    completeHistoryLoad();
    if (m_items.isEmpty())
        return 0;
    const QList<ClipboardItem> removed = m_items;
    const int held = stashForUndo(removed);
    setItems({});
    saveHistoryIfEnabled();
    startSessionTimer();
    DiagnosticLogger::shared().log(QStringLiteral("CLEAR_ALL_PICKER"),
                                   {{QStringLiteral("count"), QString::number(removed.size())}});
    return held;
}

int ClipboardManager::stashForUndo(const QList<ClipboardItem>& items)
{
    // The pictures stay on disk, out of the orphan sweep's way, rather than
    // coming back into memory for the undo window.
    m_disk->setAsideImages(items);
    return m_clearUndoStash.add(items);
}

void ClipboardManager::undoLastClear()
{
    const QList<ClipboardItem> restored = m_clearUndoStash.take();
    if (restored.isEmpty())
        return;
    m_disk->restoreImages(restored);
    QSet<QUuid> present;
    for (const ClipboardItem& i : m_items)
        present.insert(i.id);
    QList<ClipboardItem> list;
    list.reserve(restored.size() + m_items.size());
    for (const ClipboardItem& i : restored)
        if (!present.contains(i.id))
            list.append(i);
    list.append(m_items);
    // Stable: on equal time stamps the restored items stay first.
    std::stable_sort(list.begin(), list.end(),
                     [](const ClipboardItem& a, const ClipboardItem& b) { return a.timestamp > b.timestamp; });
    setItems(list);
    saveHistoryIfEnabled();
    DiagnosticLogger::shared().log(QStringLiteral("CLEAR_UNDONE"));
}

void ClipboardManager::discardClearUndo() { m_clearUndoStash.discard(); }

void ClipboardManager::setCustomLabel(const QUuid& itemId, const std::optional<QString>& label,
                                      const std::optional<BoardAccentColor>& color)
{
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(),
                                 [&](const ClipboardItem& i) { return i.id == itemId; });
    if (it == m_items.cend())
        return;
    const qsizetype index = it - m_items.cbegin();
    QList<ClipboardItem> list = m_items;
    ClipboardItem& item = list[index];
    item.customLabel = cleanedLabel(label);
    item.customLabelColor = item.customLabel ? color : std::nullopt;
    const bool set = item.customLabel.has_value();
    const QString colorName = item.customLabelColor ? rawValue(*item.customLabelColor) : QStringLiteral("none");
    setItems(list);
    saveHistoryIfEnabled();
    DiagnosticLogger::shared().log(QStringLiteral("ITEM_LABEL_SET"),
                                   {{QStringLiteral("set"), set ? QStringLiteral("yes") : QStringLiteral("no")},
                                    {QStringLiteral("color"), colorName}});
}

void ClipboardManager::updateItemContent(const QUuid& id, const QString& newText)
{
    const QString trimmed = newText.trimmed();
    if (trimmed.isEmpty())
        return;
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(),
                                 [&](const ClipboardItem& i) { return i.id == id; });
    if (it == m_items.cend() || it->isImage || it->isFile || PerceivedText::equal(it->content, newText))
        return;

    const qsizetype index = it - m_items.cbegin();
    ClipboardItem item = *it;
    item.content = newText;
    item.preview = ClipboardItem::textPreview(newText);
    // The formatted flavours, translations and transforms described the
    // old text, and the reuse record counted copies of it.
    item.rtfData.reset();
    item.htmlData.reset();
    item.richPreview.reset();
    item.inlineCodeSegments.reset();
    item.translation.reset();
    item.translationTargetLanguage.reset();
    item.translationSourceLanguage.reset();
    item.translationError.reset();
    item.translationStartedAt.reset();
    item.transformInFlightTitle.reset();
    item.transformError.reset();
    item.transformStartedAt.reset();
    item.isMerged = false;
    item.mergedCount = 0;
    item.suggestUseCount = 0;
    item.suggestFirstUseAt.reset();
    item.suggestLastUseAt.reset();
    redetectEditedText(item);

    QList<ClipboardItem> list;
    list.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (i == index) {
            list.append(item);
            continue;
        }
        const ClipboardItem& other = m_items[i];
        if (m_settings.removeDuplicates && other.isText() && PerceivedText::equal(other.content, newText))
            continue;
        list.append(other);
    }
    setItems(list);
    saveHistoryIfEnabled();
    if (!item.category && m_settings.aiFeaturesEnabled && m_settings.autoCategorizeEnabled)
        Q_EMIT uncategorizedText(id);
    DiagnosticLogger::shared().log(QStringLiteral("ITEM_EDITED"),
                                   {{QStringLiteral("len"), QString::number(PerceivedText::length(trimmed))}});
}

bool ClipboardManager::applyModelCategory(const QUuid& itemId, const QString& classifiedContent, ItemCategory category)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id != itemId)
            continue;
        if (m_items[i].content != classifiedContent || m_items[i].category)
            return false;
        QList<ClipboardItem> list = m_items;
        list[i].category = category;
        setItems(list);
        return true;
    }
    return false;
}

bool ClipboardManager::modifyItem(const QUuid& itemId, const std::function<void(ClipboardItem&)>& change)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id != itemId)
            continue;
        const QString before = m_items[i].content;
        change(m_items[i]);
        // The text is not this call's to change: the index depends on it.
        m_items[i].content = before;
        announceItemsChanged();
        return true;
    }
    return false;
}

void ClipboardManager::redetectEditedText(ClipboardItem& item) const
{
    // The code and Markdown verdicts and the category are judged afresh
    // from the new text; no clipboard types belong to an edit.
    ClipboardCapture::applyTextVerdicts(item, {});
    categorize(item);
}

void ClipboardManager::categorize(ClipboardItem& item) const { categorizer()(item); }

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
    m_sessionTimer.stop();
    const std::optional<qint64> ms = m_settings.sessionDurationMs();
    if (!ms)
        return;
    const int secondMs = m_services.timings.sessionSecondMs;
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

// --- Quick pins and snippets ----------------------------------------------

void ClipboardManager::setQuickPins(const QList<QuickPin>& pins) { m_quickPins.set(pins); }
void ClipboardManager::loadQuickPins() { m_quickPins.load(); }
void ClipboardManager::saveQuickPins() { m_quickPins.save(); }
void ClipboardManager::pinItem(const QString& content) { m_quickPins.pin(content); }
bool ClipboardManager::isPinned(const QString& content) const { return m_quickPins.isPinned(content); }
void ClipboardManager::removeQuickPin(const QUuid& id) { m_quickPins.remove(id); }
void ClipboardManager::unpinContent(const QString& content) { m_quickPins.unpinContent(content); }

void ClipboardManager::setPinnedItems(const QList<PinnedSnippet>& snippets) { m_snippets.set(snippets); }
void ClipboardManager::loadPinnedItems() { m_snippets.load(); }
void ClipboardManager::savePinnedItems() { m_snippets.save(); }

void ClipboardManager::addSnippet(const QString& title, const QString& content,
                                  const std::optional<BoardAccentColor>& color)
{
    m_snippets.add(title, content, color);
}

void ClipboardManager::updateSnippet(const QUuid& id, const QString& title, const QString& content)
{
    m_snippets.update(id, title, content);
}

void ClipboardManager::setSnippetColor(const QUuid& id, const std::optional<BoardAccentColor>& color)
{
    m_snippets.setColor(id, color);
}

void ClipboardManager::recordSnippetUse(const QUuid& id) { m_snippets.recordUse(id); }
void ClipboardManager::removeSnippet(const QUuid& id) { m_snippets.remove(id); }
void ClipboardManager::moveSnippets(const QList<int>& offsets, int destination) { m_snippets.move(offsets, destination); }

QList<PinnedSnippet> ClipboardManager::displaySnippets() const
{
    return m_snippets.displayed(m_settings.sortSnippetsByUsage);
}

} // namespace quorvane

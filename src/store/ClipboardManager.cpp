#include "store/ClipboardManager.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"
#include "platform/FrontApplication.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "store/CaptureFilter.h"
#include "store/CodeDetector.h"
#include "store/ItemClassifier.h"
#include "store/ScreenshotWatcher.h"
#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"
#include "store/MarkdownDetector.h"
#include "store/PerceivedText.h"
#include "store/RichPreviewBuilder.h"
#include "store/RtfPlainText.h"
#include "store/SnippetSuggestionEngine.h"
#include "store/SurroundingTextCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

ClipboardManager*& sharedInstance()
{
    static ClipboardManager* instance = nullptr;
    return instance;
}

const QStringList& imageFileExtensions()
{
    static const QStringList exts{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("tiff"), QStringLiteral("heic"), QStringLiteral("gif"),
                                  QStringLiteral("bmp"), QStringLiteral("webp")};
    return exts;
}

// Code, its language, or else Markdown: judged from the text, its source
// application and the clipboard types it came with.
void applyTextVerdicts(ClipboardItem& item, const QStringList& types)
{
    item.isCode = CodeDetector::detect(item.content, item.sourceApp, types);
    item.detectedLanguage = item.isCode ? CodeDetector::detectLanguage(item.content, item.sourceApp) : std::nullopt;
    item.isMarkdown = !item.isCode && MarkdownDetector::detect(item.content);
}

std::optional<QString> nonEmpty(const QString& s)
{
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

constexpr int customLabelLength = 80;
constexpr int windowTitleLength = 80;

// A window title as an item keeps it: without the spaces and line breaks
// around it, at most 80 characters; none when nothing is left.
std::optional<QString> cleanedWindowTitle(const std::optional<QString>& title)
{
    if (!title)
        return std::nullopt;
    return nonEmpty(PerceivedText::left(title->trimmed(), windowTitleLength));
}

QUuid freshId(const QSet<QUuid>& taken)
{
    QUuid id = QUuid::createUuid();
    while (taken.contains(id))
        id = QUuid::createUuid();
    return id;
}

constexpr int maxFilesPerCopy = 100;

// A picture file copied in a file manager, on a worker thread: the header
// first (a picture within the pixel budget), then one decode. The item holds
// the bytes, not the file, which the user may move or delete.
ImageHandle decodePictureFile(const QString& path)
{
    const ImageHandle file = ImageHandle::fromFile(path);
    if (file.isNull())
        return {};
    return ImageHandle::decodeOnce(file.encoded());
}

// A copied picture, on a worker thread. The same bytes as the picture on
// top are the same picture, which needs no decoding at all; otherwise the
// one decode gives the digest as well, and the top picture's digest, should
// the insert need it to tell a repeat, is worked out here too.
ImageHandle decodeCapturedPicture(const QByteArray& bytes, const ImageHandle& top)
{
    if (!top.isNull() && top.encoded() == bytes) {
        if (ImageHandle copy = top.inMemoryCopy(); !copy.isNull())
            return copy;
    }
    ImageHandle image = ImageHandle::decodeOnce(bytes);
    if (!image.isNull() && !top.isNull() && top.size() == image.size())
        top.pixelDigest();
    return image;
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
    return nonEmpty(text);
}

// A program that offers its copy only as RTF still copied text: the text
// is the RTF's, read as the document declares it, so the copy is kept
// rather than lost for want of a plain form.
PasteboardContents withTextOfRichText(PasteboardContents contents)
{
    if (!contents.text && contents.rtf)
        contents.text = RtfPlainText::read(*contents.rtf);
    return contents;
}

} // namespace

ClipboardManager::ClipboardManager(const Services& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    // Read element by element: one damaged pin or snippet costs that one.
    , m_storedQuickPins(*services.defaults, QStringLiteral("quickPins"), QStringLiteral("QUICK_PINS_PARTIAL_DECODE"))
    , m_storedPinnedItems(*services.defaults, QStringLiteral("pinnedItems"), QStringLiteral("SNIPPETS_PARTIAL_DECODE"))
    , m_clearUndoStash(services.clock ? *services.clock : Clock::system(), services.timings.clearUndoMs)
    , m_dismissedSuggestions(*services.defaults)
{
    Q_ASSERT(services.pasteboard && services.frontApplication && services.defaults);
    if (!m_services.clock)
        m_services.clock = &Clock::system();
    m_historyFile = std::make_unique<HistoryFile>(services.supportDir + QStringLiteral("/ClipboardHistory"));
    m_historySaver = std::make_unique<HistorySaver>(*m_historyFile);
    connect(m_historySaver.get(), &HistorySaver::saved, this, &ClipboardManager::historySaved);
    connect(m_historySaver.get(), &HistorySaver::imagesChecked, this, &ClipboardManager::historyImagesChecked);
    connect(m_historySaver.get(), &HistorySaver::wiped, this, &ClipboardManager::historyWiped);
    // The pictures of cleared items wait on disk while an undo may come.
    connect(&m_clearUndoStash, &ClearUndoStash::discarded, this,
            [this](const QList<ClipboardItem>& items) { m_historySaver->removeSetAsideImages(items); });

    m_pollTimer.setInterval(m_services.timings.pollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &ClipboardManager::checkClipboard);
    // A change is looked at as soon as the clipboard reports it, not at the
    // next tick of the poll, which stays as the fallback. Queued: the
    // clipboard reports from inside its own event handling.
    connect(m_services.pasteboard, &Pasteboard::changed, this, &ClipboardManager::checkClipboard,
            Qt::QueuedConnection);

    // One write for a burst of changes, at most saveDelayMs after the first
    // of them; the first one also lands about two seconds after start-up,
    // like a change of the freshly loaded list.
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &ClipboardManager::saveWhenDue);

    connect(&m_snoozeTimer, &OneShotTimer::timeout, this, &ClipboardManager::autoResumeCapture);
    if (m_services.surroundingText) {
        m_surroundingText = new SurroundingTextCapture(m_services.surroundingText, this);
        connect(m_surroundingText, &SurroundingTextCapture::captured, this,
                [this](qint64 changeCount, const std::optional<QString>& selectedText,
                       const std::optional<QString>& before, const std::optional<QString>& after) {
                    // Behind the copy's own insert, which may still wait
                    // for a picture to decode.
                    m_captureQueue.post([this, changeCount, selectedText, before, after] {
                        applyContext(changeCount, selectedText, std::nullopt, before, after);
                    });
                });
    }
    connect(&m_sessionTimer, &OneShotTimer::timeout, this, &ClipboardManager::clearAll);

    loadSettings();
    loadQuickPins();
    loadPinnedItems();
    if (m_settings.saveHistoryToDisk)
        loadClipboardHistory();
    sweepExpiredItems();
    bulkClassifyExistingItems();
    startPolling();
    startSessionTimer();
    // Items age while the program runs: an hourly look for expired ones.
    m_retentionTimer.setInterval(m_services.timings.retentionSweepMs);
    connect(&m_retentionTimer, &QTimer::timeout, this, &ClipboardManager::sweepExpiredItems);
    m_retentionTimer.start();
    if (m_services.timings.screenshotScanMs > 0)
        startScreenshotMonitoring();
    scheduleSave();
}

void ClipboardManager::stopSurroundingTextCapture()
{
    delete m_surroundingText;
    m_surroundingText = nullptr;
}

void ClipboardManager::startScreenshotMonitoring()
{
    if (!m_screenshotWatcher) {
        ScreenshotWatcher::Services watch =
            ScreenshotWatcher::systemServices(m_services.supportDir, [this] { return isCaptureSnoozed(); });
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
    m_historySaver->wipe(m_items + m_clearUndoStash.items());
}

void ClipboardManager::historyWiped(const HistoryFile::WipeResult& result)
{
    if (!result.ok) {
        DiagnosticLogger::shared().logError(QStringLiteral("history_wipe"), result.error);
        Q_EMIT historyWipeFailed(result.error);
        return;
    }
    DiagnosticLogger::shared().log(QStringLiteral("HISTORY_DISK_WIPED"),
                                   {{QStringLiteral("trigger"), QStringLiteral("memory_only_enabled")}});
}

ClipboardManager::ImportSummary ClipboardManager::mergeImportedHistory(const QList<ClipboardItem>& items,
                                                                      const QList<QuickPin>& pins,
                                                                      const QList<PinnedSnippet>& snippets)
{
    ImportSummary summary;
    QSet<QUuid> known;
    for (const ClipboardItem& item : m_items)
        known.insert(item.id);
    for (const ClipboardItem& item : m_clearUndoStash.items())
        known.insert(item.id);

    // A backup that names one identifier twice brings that item once.
    QList<ClipboardItem> fresh;
    QSet<QUuid> freshIds;
    for (const ClipboardItem& item : items) {
        if (known.contains(item.id) || freshIds.contains(item.id))
            continue;
        fresh.append(item);
        freshIds.insert(item.id);
    }
    summary.duplicates = items.size() - fresh.size();

    // Newest first; on equal times an imported item comes first.
    QList<ClipboardItem> merged = fresh + m_items;
    std::stable_sort(merged.begin(), merged.end(),
                     [](const ClipboardItem& a, const ClipboardItem& b) { return a.timestamp > b.timestamp; });
    const int max = qMax(1, m_settings.maxRemember);
    if (merged.size() > max) {
        summary.trimmedByCap = merged.size() - max;
        merged.resize(max);
    }
    const std::optional<qint64> age = ageSeconds(m_settings.retentionPeriod);
    const QDateTime cutOff = age ? m_services.clock->now().addSecs(-*age) : QDateTime();
    for (const ClipboardItem& item : merged) {
        if (!freshIds.contains(item.id))
            continue;
        ++summary.imported;
        if (age && item.timestamp < cutOff)
            ++summary.retentionAtRisk;
    }
    for (const ClipboardItem& item : std::as_const(merged))
        if (item.isImage && freshIds.contains(item.id))
            adoptImportedPicture(item);
    setItems(merged);

    // Pins and snippets are matched by their text, canonically. An added one
    // whose identifier is taken already (by one of ours, or by an earlier
    // one of the same import) gets a new identifier: operations that go by
    // identifier would otherwise reach two at once.
    QSet<QString> pinned;
    QSet<QUuid> pinIds;
    for (const QuickPin& pin : m_quickPins) {
        pinned.insert(HistoryIndex::canonical(pin.content));
        pinIds.insert(pin.id);
    }
    QList<QuickPin> newPins;
    for (QuickPin pin : pins) {
        if (pinned.contains(HistoryIndex::canonical(pin.content)))
            continue;
        if (pinIds.contains(pin.id))
            pin.id = freshId(pinIds);
        pinIds.insert(pin.id);
        newPins.append(pin);
    }
    if (!newPins.isEmpty()) {
        setQuickPins(m_quickPins + newPins);
        saveQuickPins();
    }
    summary.pinsAdded = newPins.size();

    QSet<QString> kept;
    QSet<QUuid> snippetIds;
    for (const PinnedSnippet& snippet : m_pinnedItems) {
        kept.insert(HistoryIndex::canonical(snippet.content));
        snippetIds.insert(snippet.id);
    }
    QList<PinnedSnippet> newSnippets;
    for (PinnedSnippet snippet : snippets) {
        if (kept.contains(HistoryIndex::canonical(snippet.content)))
            continue;
        if (snippetIds.contains(snippet.id))
            snippet.id = freshId(snippetIds);
        snippetIds.insert(snippet.id);
        newSnippets.append(snippet);
    }
    if (!newSnippets.isEmpty()) {
        setPinnedItems(m_pinnedItems + newSnippets);
        savePinnedItems();
    }
    summary.snippetsAdded = newSnippets.size();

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
    // What was handed to the saver reaches the disk before the store goes.
    m_historySaver.reset();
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

void ClipboardManager::scheduleSave()
{
    const QDateTime now = m_services.clock->now();
    if (!m_firstUnsavedChange) {
        m_firstUnsavedChange = now;
        m_saveTimer.start(m_services.timings.saveDelayMs);
        return;
    }
    // Later changes never put the save off: a steady stream of copies would
    // otherwise keep the history from ever reaching the disk. The clock
    // decides too, for when the event loop was too busy for the timer.
    if (m_firstUnsavedChange->msecsTo(now) >= m_services.timings.saveDelayMs)
        saveWhenDue();
}

void ClipboardManager::saveWhenDue()
{
    m_saveTimer.stop();
    m_firstUnsavedChange.reset();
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

void ClipboardManager::setCaptureSnoozedUntil(const std::optional<QDateTime>& until)
{
    m_captureSnoozedUntil = until;
    Q_EMIT captureSnoozeChanged();
}

bool ClipboardManager::isCaptureSnoozed() const
{
    return m_captureSnoozedUntil && *m_captureSnoozedUntil > m_services.clock->now();
}

QDateTime ClipboardManager::distantFuture()
{
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
}

void ClipboardManager::pauseCapture(std::optional<double> seconds)
{
    m_snoozeTimer.stop();
    // A span that is not a number of seconds cannot end; it pauses until
    // resumed rather than never pausing at all.
    if (seconds && !std::isfinite(*seconds))
        seconds.reset();
    QString duration = QStringLiteral("indefinite");
    if (seconds) {
        const qint64 ms = std::llround(*seconds * 1000.0);
        m_captureSnoozedUntil = m_services.clock->now().addMSecs(ms);
        m_snoozeTimer.start(ms);
        duration = QString::number(qint64(std::trunc(*seconds))) + QLatin1Char('s');
    } else {
        m_captureSnoozedUntil = distantFuture();
    }
    m_lastChangeCount = m_services.pasteboard->changeCount();
    DiagnosticLogger::shared().log(QStringLiteral("CAPTURE_PAUSED"), {{QStringLiteral("duration"), duration}});
    Q_EMIT captureSnoozeChanged();
}

void ClipboardManager::resumeCapture()
{
    m_snoozeTimer.stop();
    m_captureSnoozedUntil.reset();
    m_lastChangeCount = m_services.pasteboard->changeCount();
    DiagnosticLogger::shared().log(QStringLiteral("CAPTURE_RESUMED"), {{QStringLiteral("trigger"), QStringLiteral("manual")}});
    Q_EMIT captureSnoozeChanged();
}

void ClipboardManager::autoResumeCapture()
{
    m_captureSnoozedUntil.reset();
    m_lastChangeCount = m_services.pasteboard->changeCount();
    DiagnosticLogger::shared().log(QStringLiteral("CAPTURE_RESUMED"), {{QStringLiteral("trigger"), QStringLiteral("auto")}});
    Q_EMIT captureSnoozeChanged();
    Q_EMIT noticeRequested(tr("Capturing clipboard again"));
}

void ClipboardManager::handleScreenLocked()
{
    if (!m_settings.clearOnScreenLock)
        return;
    m_lastChangeCount = m_services.pasteboard->write(PasteboardPayload());
    discardClearUndo();
    DiagnosticLogger::shared().log(QStringLiteral("CLIPBOARD_AUTOCLEARED"),
                                   {{QStringLiteral("trigger"), QStringLiteral("screen_lock")}});
}

void ClipboardManager::startPolling()
{
    m_pollTimer.stop();
    m_lastChangeCount = m_services.pasteboard->changeCount();
    // Where every change is reported, a poll only wakes the process for
    // nothing, several times a second for as long as it runs.
    if (!m_services.pasteboard->reportsEveryChange())
        m_pollTimer.start();
}

void ClipboardManager::checkClipboard()
{
    Pasteboard& pb = *m_services.pasteboard;
    const qint64 count = pb.changeCount();
    if (count == m_lastChangeCount)
        return;
    // The change counts as seen whatever follows decides.
    m_lastChangeCount = count;

    if (isCaptureSnoozed())
        return;

    const PasteboardContents contents = withTextOfRichText(pb.contents());
    const CopySource origin = copySource(contents);
    const std::optional<FrontApp>& front = origin.application;
    const std::optional<QString> source = front ? nonEmpty(front->name) : std::nullopt;

    if (m_settings.respectPrivacyMarkers && CaptureFilter::hasPrivacyMarker(contents)) {
        DiagnosticLogger::shared().log(QStringLiteral("CAPTURE_SKIPPED"),
                                       {{QStringLiteral("reason"), QStringLiteral("privacy_marker")},
                                        {QStringLiteral("source"), source.value_or(QStringLiteral("-"))}});
        return;
    }
    if (const auto excluded = exclusion(origin)) {
        DiagnosticLogger::shared().log(QStringLiteral("CAPTURE_SKIPPED"),
                                       {{QStringLiteral("reason"), excluded->first},
                                        {QStringLiteral("bundleID"), excluded->second}});
        return;
    }

    if (!contents.fileUrls.isEmpty())
        captureFiles(contents.fileUrls, source);
    else if (contents.image)
        captureImage(contents, source);
    else
        captureText(contents, source);

    // Queued after the inserts so that it finds the new item on top.
    // Copies made in our own windows get no context.
    if (front && m_settings.captureWindowTitle && front->pid != QCoreApplication::applicationPid())
        queueWindowTitle(front->windowId, contents.text, count);
    if (front && front->pid && *front->pid != QCoreApplication::applicationPid() && m_surroundingText
        && m_settings.captureSurroundingContext)
        m_surroundingText->request(*front->pid, contents.text, count);
}

ClipboardManager::CopySource ClipboardManager::copySource(const PasteboardContents& contents) const
{
    FrontApplication& apps = *m_services.frontApplication;
    if (!contents.origin)
        return {apps.foreignFrontAt(std::nullopt), std::nullopt};
    // The program that took the clipboard made the copy.
    if (auto owner = apps.applicationOfOwner(contents.origin->ownerWindow, contents.origin->ownerPid))
        return {std::move(owner), std::nullopt};
    // A program without a window of its own: a tool in the tray, or a
    // command run in a terminal. The copy is recorded from the window that
    // was active at that moment, whatever is active by now; the program
    // itself still counts for the exclusions.
    return {apps.foreignFrontAt(contents.origin->time),
            apps.processOfOwner(contents.origin->ownerWindow, contents.origin->ownerPid)};
}

std::optional<std::pair<QString, QString>> ClipboardManager::exclusion(const CopySource& source) const
{
    // The program that took the clipboard first: a password manager in the
    // tray copies while any other window is in front.
    for (const std::optional<FrontApp>* app : {&source.windowlessOwner, &source.application}) {
        if (!*app)
            continue;
        const QStringList names = QStringList{(*app)->bundleId} + (*app)->names;
        if (const auto reason = CaptureFilter::excludedAppReason(names, m_settings.excludePasswordManagers,
                                                                 m_settings.customExcludedBundleIDs))
            return std::pair{*reason, nonEmpty((*app)->bundleId).value_or(QStringLiteral("-"))};
    }
    return std::nullopt;
}

int ClipboardManager::filesPerCopyLimit() const
{
    return std::clamp(m_settings.maxRemember / 2, 1, maxFilesPerCopy);
}

ClipboardItem ClipboardManager::capturedItem(ClipboardItem item, const std::optional<QString>& source) const
{
    item.sourceApp = source;
    categorize(item);
    return item;
}

void ClipboardManager::captureFiles(const QList<QUrl>& urls, const std::optional<QString>& source)
{
    // Only files that are there, and no more than the limit: a copy of a
    // folder of 100,000 files must neither stall us nor empty the history.
    const int limit = filesPerCopyLimit();
    QList<QUrl> accepted;
    qsizetype missing = 0;
    for (const QUrl& url : urls) {
        if (accepted.size() == limit)
            break;
        if (QFileInfo::exists(url.toLocalFile()))
            accepted.append(url);
        else
            ++missing;
    }
    const qsizetype leftOut = urls.size() - accepted.size() - missing;
    if (leftOut > 0)
        DiagnosticLogger::shared().log(QStringLiteral("CAPTURE_FILES_LIMITED"),
                                       {{QStringLiteral("kept"), QString::number(accepted.size())},
                                        {QStringLiteral("leftOut"), QString::number(leftOut)}});
    if (accepted.isEmpty())
        return;

    // Plain files become items now; picture files are decoded on a worker
    // first. The copy reaches the history as one batch, in clipboard order.
    const QDateTime now = m_services.clock->now();
    QList<std::optional<ClipboardItem>> files;
    QStringList picturePaths; // in the order of the empty places in `files`
    for (const QUrl& url : accepted) {
        const QString path = url.toLocalFile();
        if (imageFileExtensions().contains(QFileInfo(path).suffix().toLower())) {
            files.append(std::nullopt);
            picturePaths.append(path);
            continue;
        }
        ClipboardItem item = ClipboardItem::makeFile(url);
        item.timestamp = now;
        files.append(capturedItem(std::move(item), source));
    }
    if (picturePaths.isEmpty()) {
        QList<ClipboardItem> items;
        for (const auto& file : files)
            items.append(*file);
        m_captureQueue.post([this, items] { insertCopiedFiles(items); });
        return;
    }
    m_captureQueue.postAfter(
        [picturePaths] {
            QList<ImageHandle> pictures;
            for (const QString& path : picturePaths)
                pictures.append(decodePictureFile(path));
            return pictures;
        },
        [this, files, source, now](const QList<ImageHandle>& pictures) {
            QList<ClipboardItem> items;
            qsizetype next = 0;
            for (const auto& file : files) {
                if (file) {
                    items.append(*file);
                    continue;
                }
                // A picture file whose contents do not load yields nothing;
                // its URL is not recorded either.
                const ImageHandle& picture = pictures.at(next++);
                if (picture.isNull())
                    continue;
                ClipboardItem item = ClipboardItem::makeImage(picture);
                item.timestamp = now;
                items.append(capturedItem(std::move(item), source));
            }
            insertCopiedFiles(items);
        });
}

void ClipboardManager::captureImage(const PasteboardContents& contents, const std::optional<QString>& source)
{
    const QDateTime now = m_services.clock->now();
    // The picture on top, for the worker to tell a repeat of it without the
    // main thread decoding anything.
    const ImageHandle top = !m_items.isEmpty() && m_items.first().isImage ? m_items.first().image : ImageHandle();
    m_captureQueue.postAfter(
        [bytes = *contents.image, top] { return decodeCapturedPicture(bytes, top); },
        [this, contents, source, now](const ImageHandle& image) {
            if (image.isNull()) {
                // An undecodable picture falls through to the text, in the
                // same turn, so that nothing copied later overtakes it.
                if (auto item = textItem(contents, source, now))
                    insertText(std::move(*item));
                return;
            }
            ClipboardItem item = ClipboardItem::makeImage(image);
            item.timestamp = now;
            insertImage(capturedItem(std::move(item), source));
        });
}

std::optional<ClipboardItem> ClipboardManager::textItem(const PasteboardContents& contents,
                                                        const std::optional<QString>& source,
                                                        const QDateTime& time) const
{
    if (!contents.text || contents.text->trimmed().isEmpty())
        return std::nullopt;
    ClipboardItem item = ClipboardItem::makeText(*contents.text);
    item.sourceApp = source;
    item.timestamp = time;
    item.rtfData = contents.rtf;
    item.htmlData = contents.html;
    applyTextVerdicts(item, contents.types);
    if (contents.html) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString html = decoder(*contents.html);
        if (!decoder.hasError() && html.contains(QLatin1String("<code"))) {
            RichPreviewBuilder::Result preview = RichPreviewBuilder::build(item.content, html);
            item.richPreview = std::move(preview.richPreview);
            item.inlineCodeSegments = std::move(preview.inlineCodeSegments);
        }
    }
    categorize(item);
    return item;
}

void ClipboardManager::captureText(const PasteboardContents& contents, const std::optional<QString>& source)
{
    if (auto item = textItem(contents, source, m_services.clock->now()))
        m_captureQueue.post([this, item = std::move(*item)] { insertText(item); });
}

void ClipboardManager::insertAtTop(ClipboardItem item)
{
    const QString type = item.isFile ? QStringLiteral("file")
                       : item.isImage ? QStringLiteral("image")
                                      : QStringLiteral("text");
    DiagnosticLogger::shared().logClipboardCapture(type, item.sourceApp);
    putOnTop(std::move(item));
    cutToMaximum();
    announceItemsChanged();
}

void ClipboardManager::putOnTop(ClipboardItem item)
{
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

void ClipboardManager::insertText(ClipboardItem item)
{
    // Canonically equivalent texts are the same text; the item keeps the
    // text exactly as it was copied.
    const QString canonical = HistoryIndex::canonical(item.content);
    if (!m_items.isEmpty() && HistoryIndex::canonical(m_items.first().content) == canonical) {
        recordSuggestionUse(m_items.first().id, std::nullopt);
        return;
    }

    // The history as it was before this insert.
    if (const auto earlierId = m_index.newestTextWithKey(SnippetSuggestionEngine::normalizedKey(item.content))) {
        if (const ClipboardItem* earlier = itemById(*earlierId)) {
            item.suggestUseCount = earlier->suggestUseCount + 1;
            item.suggestFirstUseAt = earlier->suggestFirstUseAt.value_or(earlier->timestamp);
            item.suggestLastUseAt = m_services.clock->now();
        }
    }

    if (m_settings.removeDuplicates)
        removeItems(m_index.nonImagesWithContent(canonical));
    const QUuid id = item.id;
    const bool uncategorized = !item.category;
    insertAtTop(std::move(item));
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

void ClipboardManager::paste(const ClipboardItem& item)
{
    DiagnosticLogger::shared().logPaste(PasteboardWriter::logType(item), 1);
    m_lastChangeCount = m_services.pasteboard->write(m_writer.payloadFor(item));
    if (item.isText() && !(m_pasteQueueActive && m_pasteQueueActive())) {
        const QUuid id = item.id;
        const QString content = item.content;
        QMetaObject::invokeMethod(this, [this, id, content] { recordSuggestionUse(id, content); },
                                  Qt::QueuedConnection);
    }
}

void ClipboardManager::insertToolResult(const ClipboardItem& item)
{
    putOnTop(item);
    cutToMaximum();
    announceItemsChanged();
    m_lastChangeCount = m_services.pasteboard->write(m_writer.payloadFor(item));
}

void ClipboardManager::pasteMultiple(const QList<ClipboardItem>& items)
{
    DiagnosticLogger::shared().logPaste(PasteboardWriter::logType(items), static_cast<int>(items.size()));
    m_lastChangeCount = m_services.pasteboard->write(m_writer.payloadFor(items));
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

bool ClipboardManager::isSuggestedSnippet(const ClipboardItem& item) const
{
    if (!m_settings.suggestSnippets)
        return false;
    // The key is computed only when the rule reaches a scan that needs it.
    std::optional<QString> key;
    auto itemKey = [&] {
        if (!key)
            key = SnippetSuggestionEngine::normalizedKey(item.content);
        return *key;
    };
    return SnippetSuggestionEngine::qualifies(
        item,
        [&] {
            return std::any_of(m_pinnedItems.cbegin(), m_pinnedItems.cend(), [&](const PinnedSnippet& s) {
                return SnippetSuggestionEngine::normalizedKey(s.content) == itemKey();
            });
        },
        [&] {
            return std::any_of(m_quickPins.cbegin(), m_quickPins.cend(), [&](const QuickPin& p) {
                return SnippetSuggestionEngine::normalizedKey(p.content) == itemKey();
            });
        },
        [&](const QString& hash) { return m_dismissedSuggestions.contains(hash); });
}

bool ClipboardManager::isSuggestedContent(const QString& text) const
{
    if (!m_settings.suggestSnippets)
        return false;
    const QString key = SnippetSuggestionEngine::normalizedKey(text);
    // Only the newest reused copy speaks for the text.
    for (const ClipboardItem& item : m_items)
        if (item.suggestUseCount > 0 && item.isText() && SnippetSuggestionEngine::normalizedKey(item.content) == key)
            return isSuggestedSnippet(item);
    return false;
}

bool ClipboardManager::hasActiveSnippetSuggestion() const
{
    return m_settings.suggestSnippets
        && std::any_of(m_items.cbegin(), m_items.cend(), [this](const ClipboardItem& item) {
               return isSuggestedSnippet(item);
           });
}

void ClipboardManager::dismissSuggestion(const QString& content)
{
    m_dismissedSuggestions.dismiss(content);
    // Rows marked for this text lose their mark.
    Q_EMIT itemsChanged();
}

void ClipboardManager::queueWindowTitle(quint64 windowId, const std::optional<QString>& selectedText,
                                        qint64 changeCount)
{
    // Read now, while the window is surely there; applied after the insert
    // that the same tick queued, and only to the item it still fits.
    const std::optional<QString> title = cleanedWindowTitle(m_services.frontApplication->windowTitle(windowId));
    if (!title)
        return;
    m_captureQueue.post([this, changeCount, selectedText, title] { applyContext(changeCount, selectedText, title); });
}

void ClipboardManager::applyContext(qint64 changeCount, const std::optional<QString>& selectedText,
                                    const std::optional<QString>& title, const std::optional<QString>& before,
                                    const std::optional<QString>& after)
{
    if (changeCount != m_lastChangeCount || m_items.isEmpty())
        return;
    const ClipboardItem& top = m_items.first();
    const bool sameText = selectedText && *selectedText == top.content;
    const bool recent = top.timestamp > m_services.clock->now().addMSecs(-m_services.timings.contextMatchMs);
    if (!sameText && !recent)
        return;
    // What the item already has is kept; an absent result clears nothing.
    ClipboardItem filled = top;
    if (!filled.sourceWindowTitle && title)
        filled.sourceWindowTitle = title;
    if (!filled.sourceContextBefore && before)
        filled.sourceContextBefore = before;
    if (!filled.sourceContextAfter && after)
        filled.sourceContextAfter = after;
    if (filled.sourceWindowTitle == top.sourceWindowTitle && filled.sourceContextBefore == top.sourceContextBefore
        && filled.sourceContextAfter == top.sourceContextAfter)
        return;
    QList<ClipboardItem> list = m_items;
    list.first() = filled;
    setItems(list);
}

QString ClipboardManager::clipboardHistoryDir() const { return m_historyFile->historyDir(); }

QString ClipboardManager::clipboardImageCacheDir() const { return m_historyFile->imagesDir(); }

void ClipboardManager::adoptImportedPicture(const ClipboardItem& item)
{
    if (item.image.isNull())
        return;
    if (!m_settings.saveHistoryToDisk) {
        // Nothing of the history may reach the disk: the picture is held
        // in memory like every other one.
        item.image.loadIntoMemory();
        return;
    }
    const QString path = QDir(clipboardImageCacheDir()).filePath(HistoryFile::imageFileNameFor(item));
    // A picture file is written once; one already there is kept.
    if (QFileInfo::exists(path) || AtomicFileWriter::write(path, item.image.pngData()))
        item.image.adoptFile(path);
    else
        item.image.loadIntoMemory(); // the next save tries again
}

void ClipboardManager::saveClipboardHistory()
{
    // This list holds every change so far: a save still due is covered.
    m_saveTimer.stop();
    m_firstUnsavedChange.reset();
    m_historySaver->save(m_items);
}

void ClipboardManager::flushPendingSave()
{
    if (m_saveTimer.isActive())
        saveWhenDue();
    waitForHistoryWrites();
}

void ClipboardManager::waitForHistoryWrites() { m_historySaver->waitUntilIdle(); }

void ClipboardManager::loadClipboardHistory()
{
    HistoryFile::LoadResult result = m_historyFile->load();
    if (result.fileMovedAside)
        m_historyKeptAside = result.movedAsidePath;
    if (!result.items.isEmpty()) {
        m_items = result.items;
        m_index.rebuild(m_items);
        Q_EMIT itemsChanged();
    }
    // The pictures were taken on trust; they are looked at once start-up is
    // over, off the main thread.
    const bool anyImage =
        std::any_of(m_items.cbegin(), m_items.cend(), [](const ClipboardItem& item) { return item.isImage; });
    if (anyImage) {
        QMetaObject::invokeMethod(this, [this] { m_historySaver->checkImages(m_items); }, Qt::QueuedConnection);
    }
}

void ClipboardManager::historySaved(const HistoryFile::SaveResult& result)
{
    if (!result.keptCopyPath.isEmpty()) {
        m_historyKeptAside = result.keptCopyPath;
        Q_EMIT historyKeptAside(result.keptCopyPath);
    }
    if (!result.historyWritten || result.imageWriteFailures > 0)
        Q_EMIT historySaveFailed(result.error);
}

void ClipboardManager::historyImagesChecked(const QList<HistoryFile::ImageCheck>& checks)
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
    if (lost.isEmpty()) {
        if (shown)
            Q_EMIT itemsChanged();
        return;
    }
    QList<ClipboardItem> kept;
    std::copy_if(m_items.cbegin(), m_items.cend(), std::back_inserter(kept),
                 [&](const ClipboardItem& item) { return !lost.contains(item.id); });
    setItems(kept);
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
    m_historySaver->setAsideImages(items);
    return m_clearUndoStash.add(items);
}

void ClipboardManager::undoLastClear()
{
    const QList<ClipboardItem> restored = m_clearUndoStash.take();
    if (restored.isEmpty())
        return;
    m_historySaver->restoreImages(restored);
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
    applyTextVerdicts(item, {});
    categorize(item);
}

void ClipboardManager::categorize(ClipboardItem& item) const
{
    if (m_settings.aiFeaturesEnabled && m_settings.autoCategorizeEnabled)
        item.category = ItemClassifier::classify(item);
    else
        item.category.reset();
}

void ClipboardManager::startSessionTimer()
{
    m_sessionTimer.stop();
    if (m_settings.sessionDuration > 0 && std::isfinite(m_settings.sessionDuration))
        m_sessionTimer.start(std::llround(m_settings.sessionDuration * 1000.0));
}

// --- Quick pins -----------------------------------------------------------

void ClipboardManager::setQuickPins(const QList<QuickPin>& pins)
{
    m_quickPins = pins;
    Q_EMIT quickPinsChanged();
}

void ClipboardManager::loadQuickPins()
{
    setQuickPins(m_storedQuickPins.read<QuickPin>(&QuickPin::fromJson).values);
}

void ClipboardManager::saveQuickPins()
{
    QJsonArray array;
    for (const QuickPin& pin : m_quickPins)
        array.append(pin.toJson());
    m_storedQuickPins.write(array);
}

void ClipboardManager::pinItem(const QString& content)
{
    if (isPinned(content))
        return;
    QList<QuickPin> pins = m_quickPins;
    pins.prepend(QuickPin::make(content, m_services.clock->now()));
    setQuickPins(pins);
    saveQuickPins();
}

bool ClipboardManager::isPinned(const QString& content) const
{
    return std::any_of(m_quickPins.cbegin(), m_quickPins.cend(),
                       [&](const QuickPin& p) { return PerceivedText::equal(p.content, content); });
}

void ClipboardManager::removeQuickPin(const QUuid& id)
{
    QList<QuickPin> pins = m_quickPins;
    pins.removeIf([&](const QuickPin& p) { return p.id == id; });
    setQuickPins(pins);
    saveQuickPins();
}

void ClipboardManager::unpinContent(const QString& content)
{
    // The first pin of the text, and that pin only: a second pin of the
    // same text (brought by a backup) stays until it is unpinned in turn.
    const auto first = std::find_if(m_quickPins.cbegin(), m_quickPins.cend(),
                                    [&](const QuickPin& p) { return PerceivedText::equal(p.content, content); });
    if (first == m_quickPins.cend())
        return;
    removeQuickPin(first->id);
}

// --- Snippets -------------------------------------------------------------

void ClipboardManager::setPinnedItems(const QList<PinnedSnippet>& snippets)
{
    m_pinnedItems = snippets;
    Q_EMIT pinnedItemsChanged();
}

void ClipboardManager::loadPinnedItems()
{
    // Not written back here: the next save renumbers the stored order.
    setPinnedItems(inManualOrder(m_storedPinnedItems.read<PinnedSnippet>(&PinnedSnippet::fromJson).values));
}

void ClipboardManager::savePinnedItems()
{
    QList<PinnedSnippet> snippets = m_pinnedItems;
    QJsonArray array;
    for (qsizetype i = 0; i < snippets.size(); ++i) {
        snippets[i].sortOrder = i;
        array.append(snippets[i].toJson());
    }
    if (snippets != m_pinnedItems)
        setPinnedItems(snippets);
    m_storedPinnedItems.write(array);
}

void ClipboardManager::addSnippet(const QString& title, const QString& content,
                                  const std::optional<BoardAccentColor>& color)
{
    PinnedSnippet snippet;
    snippet.id = QUuid::createUuid();
    snippet.title = title;
    snippet.content = content;
    snippet.createdAt = m_services.clock->now();
    snippet.sortOrder = m_pinnedItems.size();
    snippet.color = color;
    QList<PinnedSnippet> snippets = m_pinnedItems;
    snippets.append(snippet);
    setPinnedItems(snippets);
    savePinnedItems();
}

void ClipboardManager::updateSnippet(const QUuid& id, const QString& title, const QString& content)
{
    for (qsizetype i = 0; i < m_pinnedItems.size(); ++i) {
        if (m_pinnedItems[i].id != id)
            continue;
        QList<PinnedSnippet> snippets = m_pinnedItems;
        snippets[i].title = title;
        snippets[i].content = content;
        setPinnedItems(snippets);
        savePinnedItems();
        return;
    }
}

void ClipboardManager::setSnippetColor(const QUuid& id, const std::optional<BoardAccentColor>& color)
{
    for (qsizetype i = 0; i < m_pinnedItems.size(); ++i) {
        if (m_pinnedItems[i].id != id)
            continue;
        QList<PinnedSnippet> snippets = m_pinnedItems;
        snippets[i].color = color;
        setPinnedItems(snippets);
        savePinnedItems();
        return;
    }
}

void ClipboardManager::recordSnippetUse(const QUuid& id)
{
    for (qsizetype i = 0; i < m_pinnedItems.size(); ++i) {
        if (m_pinnedItems[i].id != id)
            continue;
        QList<PinnedSnippet> snippets = m_pinnedItems;
        snippets[i].useCount += 1;
        snippets[i].lastUsedAt = m_services.clock->now();
        setPinnedItems(snippets);
        savePinnedItems();
        return;
    }
}

void ClipboardManager::removeSnippet(const QUuid& id)
{
    QList<PinnedSnippet> snippets = m_pinnedItems;
    if (snippets.removeIf([&](const PinnedSnippet& s) { return s.id == id; }) == 0)
        return;
    setPinnedItems(snippets);
    savePinnedItems();
}

void ClipboardManager::moveSnippets(const QList<int>& offsets, int destination)
{
    const int count = int(m_pinnedItems.size());
    QList<int> sources;
    for (int o : offsets)
        if (o >= 0 && o < count && !sources.contains(o))
            sources.append(o);
    if (sources.isEmpty())
        return;
    std::sort(sources.begin(), sources.end());
    destination = std::clamp(destination, 0, count);

    QList<PinnedSnippet> moved;
    QList<PinnedSnippet> rest;
    for (int i = 0; i < count; ++i)
        (sources.contains(i) ? moved : rest).append(m_pinnedItems[i]);
    // The destination counted the moved snippets that stood before it.
    const auto before = std::count_if(sources.cbegin(), sources.cend(), [&](int o) { return o < destination; });
    const qsizetype at = destination - before;
    for (qsizetype i = 0; i < moved.size(); ++i)
        rest.insert(at + i, moved[i]);
    setPinnedItems(rest);
    savePinnedItems();
}

QList<PinnedSnippet> ClipboardManager::displaySnippets() const
{
    return m_settings.sortSnippetsByUsage ? inUsageOrder(m_pinnedItems) : m_pinnedItems;
}

} // namespace quorvane

#include "store/ClipboardManager.h"

#include "platform/Clock.h"
#include "platform/FrontApplication.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "store/CaptureFilter.h"
#include "store/DiagnosticLogger.h"
#include "store/SnippetSuggestionEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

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

std::optional<QString> nonEmpty(const QString& s)
{
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

} // namespace

ClipboardManager::ClipboardManager(const Services& services, QObject* parent)
    : QObject(parent), m_services(services)
{
    Q_ASSERT(services.pasteboard && services.frontApplication && services.defaults);
    if (!m_services.clock)
        m_services.clock = &Clock::system();
    m_historyFile = std::make_unique<HistoryFile>(services.supportDir + QStringLiteral("/ClipboardHistory"));

    m_pollTimer.setInterval(m_services.timings.pollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &ClipboardManager::checkClipboard);

    // One write after a burst of changes; the first one also lands about
    // two seconds after start-up, like a change of the freshly loaded list.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(m_services.timings.saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        if (m_settings.saveHistoryToDisk)
            saveClipboardHistory();
    });

    loadSettings();
    if (m_settings.saveHistoryToDisk)
        loadClipboardHistory();
    startPolling();
    scheduleSave();
}

ClipboardManager::~ClipboardManager()
{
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

void ClipboardManager::scheduleSave() { m_saveTimer.start(); }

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

bool ClipboardManager::isCaptureSnoozed() const
{
    return m_captureSnoozedUntil && *m_captureSnoozedUntil > m_services.clock->now();
}

void ClipboardManager::startPolling()
{
    m_pollTimer.stop();
    m_lastChangeCount = m_services.pasteboard->changeCount();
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

    const std::optional<FrontApp> front = m_services.frontApplication->frontmost();
    const std::optional<QString> source = front ? nonEmpty(front->name) : std::nullopt;
    const std::optional<QString> bundleId = front ? nonEmpty(front->bundleId) : std::nullopt;

    const PasteboardContents contents = pb.contents();

    if (m_settings.respectPrivacyMarkers && CaptureFilter::hasPrivacyMarker(contents)) {
        DiagnosticLogger::shared().log(QStringLiteral("CAPTURE_SKIPPED"),
                                       {{QStringLiteral("reason"), QStringLiteral("privacy_marker")},
                                        {QStringLiteral("source"), source.value_or(QStringLiteral("-"))}});
        return;
    }
    if (const auto reason = CaptureFilter::excludedAppReason(bundleId, m_settings.excludePasswordManagers,
                                                             m_settings.customExcludedBundleIDs)) {
        DiagnosticLogger::shared().log(QStringLiteral("CAPTURE_SKIPPED"),
                                       {{QStringLiteral("reason"), *reason},
                                        {QStringLiteral("bundleID"), bundleId.value_or(QStringLiteral("-"))}});
        return;
    }

    if (!contents.fileUrls.isEmpty())
        captureFiles(contents.fileUrls, source);
    else if (!captureImage(contents, source))
        captureText(contents, source);

    // Queued after the inserts so that it finds the new item on top.
    // Copies made in our own windows get no context.
    if (front && m_settings.captureWindowTitle && front->pid != QCoreApplication::applicationPid())
        queueWindowTitle(front->windowId, contents.text, count);
}

void ClipboardManager::captureFiles(const QList<QUrl>& urls, const std::optional<QString>& source)
{
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        if (imageFileExtensions().contains(QFileInfo(path).suffix().toLower())) {
            // An image file becomes an image item; one whose contents do
            // not load yields nothing.
            const ImageHandle image = ImageHandle::fromFile(path);
            if (image.isNull())
                continue;
            ClipboardItem item = ClipboardItem::makeImage(ImageHandle::fromEncoded(image.encoded()));
            if (item.image.isNull())
                continue;
            item.sourceApp = source;
            item.timestamp = m_services.clock->now();
            QMetaObject::invokeMethod(this, [this, item] { insertImage(item); }, Qt::QueuedConnection);
            continue;
        }
        ClipboardItem item = ClipboardItem::makeFile(url);
        item.sourceApp = source;
        item.timestamp = m_services.clock->now();
        QMetaObject::invokeMethod(this, [this, item] { insertFile(item); }, Qt::QueuedConnection);
    }
}

bool ClipboardManager::captureImage(const PasteboardContents& contents, const std::optional<QString>& source)
{
    if (!contents.image)
        return false;
    const ImageHandle image = ImageHandle::fromEncoded(*contents.image);
    if (image.isNull())
        return false; // an undecodable picture falls through to the text
    ClipboardItem item = ClipboardItem::makeImage(image);
    item.sourceApp = source;
    item.timestamp = m_services.clock->now();
    QMetaObject::invokeMethod(this, [this, item] { insertImage(item); }, Qt::QueuedConnection);
    return true;
}

void ClipboardManager::captureText(const PasteboardContents& contents, const std::optional<QString>& source)
{
    if (!contents.text || contents.text->trimmed().isEmpty())
        return;
    ClipboardItem item = ClipboardItem::makeText(*contents.text);
    item.sourceApp = source;
    item.timestamp = m_services.clock->now();
    item.rtfData = contents.rtf;
    item.htmlData = contents.html;
    QMetaObject::invokeMethod(this, [this, item] { insertText(item); }, Qt::QueuedConnection);
}

void ClipboardManager::insertAtTop(ClipboardItem item)
{
    const QString type = item.isFile ? QStringLiteral("file")
                       : item.isImage ? QStringLiteral("image")
                                      : QStringLiteral("text");
    DiagnosticLogger::shared().logClipboardCapture(type, item.sourceApp);
    QList<ClipboardItem> list = m_items;
    list.prepend(std::move(item));
    const int max = qMax(1, m_settings.maxRemember);
    if (list.size() > max)
        list.resize(max);
    setItems(list);
}

void ClipboardManager::insertFile(ClipboardItem item)
{
    if (!m_items.isEmpty() && m_items.first().isFile && m_items.first().fileURL == item.fileURL)
        return;
    insertAtTop(std::move(item));
}

void ClipboardManager::insertImage(ClipboardItem item)
{
    // The same size alone does not make the same picture: a second
    // screenshot of the same area is a new item.
    if (!m_items.isEmpty()) {
        const ClipboardItem& top = m_items.first();
        if (top.isImage && top.imageSize && item.imageSize && *top.imageSize == *item.imageSize
            && !top.image.isNull() && top.image.pixelDigest() == item.image.pixelDigest())
            return;
    }
    insertAtTop(std::move(item));
}

void ClipboardManager::insertText(ClipboardItem item)
{
    const QString text = item.content;
    if (!m_items.isEmpty() && m_items.first().content == text) {
        recordSuggestionUse(m_items.first().id, std::nullopt);
        return;
    }

    const QString key = SnippetSuggestionEngine::normalizedKey(text);
    for (const ClipboardItem& earlier : m_items) {
        if (earlier.isImage || earlier.isFile)
            continue;
        if (SnippetSuggestionEngine::normalizedKey(earlier.content) == key) {
            item.suggestUseCount = earlier.suggestUseCount + 1;
            item.suggestFirstUseAt = earlier.suggestFirstUseAt.value_or(earlier.timestamp);
            item.suggestLastUseAt = m_services.clock->now();
            break;
        }
    }

    if (m_settings.removeDuplicates) {
        QList<ClipboardItem> kept;
        kept.reserve(m_items.size());
        for (const ClipboardItem& i : m_items)
            if (i.isImage || i.content != text)
                kept.append(i);
        if (kept.size() != m_items.size())
            m_items = kept;
    }
    insertAtTop(std::move(item));
}

void ClipboardManager::paste(const ClipboardItem& item)
{
    DiagnosticLogger::shared().logPaste(PasteboardWriter::logType(item), 1);
    m_lastChangeCount = m_services.pasteboard->write(m_writer.payloadFor(item));
    if (item.isText()) {
        const QUuid id = item.id;
        const QString content = item.content;
        QMetaObject::invokeMethod(this, [this, id, content] { recordSuggestionUse(id, content); },
                                  Qt::QueuedConnection);
    }
}

void ClipboardManager::pasteMultiple(const QList<ClipboardItem>& items)
{
    DiagnosticLogger::shared().logPaste(PasteboardWriter::logType(items), static_cast<int>(items.size()));
    m_lastChangeCount = m_services.pasteboard->write(m_writer.payloadFor(items));
}

void ClipboardManager::recordSuggestionUse(const QUuid& itemId, const std::optional<QString>& contentFallback)
{
    int index = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == itemId) {
            index = i;
            break;
        }
    }
    if (index < 0 && contentFallback && !contentFallback->isEmpty()) {
        const QString key = SnippetSuggestionEngine::normalizedKey(*contentFallback);
        for (int i = 0; i < m_items.size(); ++i) {
            const ClipboardItem& c = m_items[i];
            if (c.isText() && SnippetSuggestionEngine::normalizedKey(c.content) == key) {
                index = i;
                break;
            }
        }
    }
    if (index < 0 || !m_items[index].isText())
        return;
    QList<ClipboardItem> list = m_items;
    ClipboardItem& it = list[index];
    it.suggestUseCount += 1;
    if (!it.suggestFirstUseAt)
        it.suggestFirstUseAt = it.timestamp;
    it.suggestLastUseAt = m_services.clock->now();
    setItems(list);
}

void ClipboardManager::queueWindowTitle(quint64 windowId, const std::optional<QString>& selectedText,
                                        qint64 changeCount)
{
    // Read now, while the window is surely there; applied after the insert
    // that the same tick queued, and only to the item it still fits.
    const std::optional<QString> title = m_services.frontApplication->windowTitle(windowId);
    if (!title || title->isEmpty())
        return;
    QMetaObject::invokeMethod(
        this, [this, changeCount, selectedText, title] { applyContext(changeCount, selectedText, title); },
        Qt::QueuedConnection);
}

void ClipboardManager::applyContext(qint64 changeCount, const std::optional<QString>& selectedText,
                                    const std::optional<QString>& title)
{
    if (changeCount != m_lastChangeCount || m_items.isEmpty())
        return;
    const ClipboardItem& top = m_items.first();
    const bool sameText = selectedText && *selectedText == top.content;
    const bool recent = top.timestamp > m_services.clock->now().addMSecs(-m_services.timings.contextMatchMs);
    if (!sameText && !recent)
        return;
    if (top.sourceWindowTitle || !title)
        return;
    QList<ClipboardItem> list = m_items;
    list.first().sourceWindowTitle = title;
    setItems(list);
}

QString ClipboardManager::clipboardHistoryDir() const { return m_historyFile->historyDir(); }

QString ClipboardManager::clipboardImageCacheDir() const { return m_historyFile->imagesDir(); }

void ClipboardManager::saveClipboardHistory() { m_historyFile->save(m_items); }

void ClipboardManager::flushPendingSave()
{
    if (!m_saveTimer.isActive())
        return;
    m_saveTimer.stop();
    if (m_settings.saveHistoryToDisk)
        saveClipboardHistory();
}

void ClipboardManager::loadClipboardHistory()
{
    HistoryFile::LoadResult result = m_historyFile->load();
    if (!result.items.isEmpty()) {
        m_items = result.items;
        Q_EMIT itemsChanged();
    }
}

} // namespace quorvane

#include "store/ClipboardCapture.h"

#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "store/CaptureFilter.h"
#include "store/CapturePause.h"
#include "store/CodeDetector.h"
#include "store/DiagnosticLogger.h"
#include "store/MarkdownDetector.h"
#include "store/PerceivedText.h"
#include "store/RichPreviewBuilder.h"
#include "store/RtfPlainText.h"
#include "store/StoreSettings.h"
#include "store/SurroundingTextCapture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace quorvane {

namespace {

const QStringList& pictureFileExtensions()
{
    static const QStringList exts{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("tiff"), QStringLiteral("heic"), QStringLiteral("gif"),
                                  QStringLiteral("bmp"), QStringLiteral("webp")};
    return exts;
}

std::optional<QString> unlessEmpty(const QString& s)
{
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

constexpr int windowTitleLength = 80;

// A window title as an item keeps it: without the spaces and line breaks
// around it, at most 80 characters; none when nothing is left.
std::optional<QString> cleanedWindowTitle(const std::optional<QString>& title)
{
    if (!title)
        return std::nullopt;
    return unlessEmpty(PerceivedText::left(title->trimmed(), windowTitleLength));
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

// A program that offers its copy only as RTF still copied text: the text
// is the RTF's, read as the document declares it, so the copy is kept
// rather than lost for want of a plain form.
std::optional<QString> copiedText(const PasteboardContents& contents)
{
    if (!contents.text && contents.rtf)
        return RtfPlainText::read(*contents.rtf);
    return contents.text;
}

struct CapturedText {
    ClipboardItem item;
    HistoryIndex::TextKeys keys;
};

// A copied text as its history item, on a worker thread: every step reads
// the whole text. None for a text of nothing but white space.
std::optional<CapturedText> textItem(const PasteboardContents& contents, const std::optional<QString>& source,
                                     const QDateTime& time, const std::function<void(ClipboardItem&)>& categorize)
{
    const std::optional<QString> text = copiedText(contents);
    if (!text || QStringView(*text).trimmed().isEmpty())
        return std::nullopt;
    ClipboardItem item = ClipboardItem::makeText(*text);
    item.sourceApp = source;
    item.timestamp = time;
    item.setRtfData(contents.rtf);
    item.setHtmlData(contents.html);
    ClipboardCapture::applyTextVerdicts(item, contents.types);
    if (contents.html) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString html = decoder(*contents.html);
        if (!decoder.hasError() && html.contains(QLatin1String("<code"))) {
            RichPreviewBuilder::Result preview = RichPreviewBuilder::build(*text, html);
            item.setRichPreview(std::move(preview.richPreview));
            item.setInlineCodeSegments(std::move(preview.inlineCodeSegments));
        }
    }
    categorize(item);
    HistoryIndex::TextKeys keys = HistoryIndex::keysOf(item.content);
    return CapturedText{std::move(item), std::move(keys)};
}

// A copied picture, or the text that came with it when the picture does
// not decode.
struct CapturedPicture {
    ImageHandle image;
    std::optional<CapturedText> text;
};

} // namespace

ClipboardCapture::ClipboardCapture(const Services& services, CaptureTarget& target, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_target(target)
{
    Q_ASSERT(services.pasteboard && services.frontApplication && services.clock && services.settings
             && services.pause);
    m_pollTimer.setInterval(m_services.pollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &ClipboardCapture::checkClipboard);
    // A change is looked at as soon as the clipboard reports it, not at the
    // next tick of the poll, which stays as the fallback. Queued: the
    // clipboard reports from inside its own event handling.
    connect(m_services.pasteboard, &Pasteboard::changed, this, &ClipboardCapture::checkClipboard,
            Qt::QueuedConnection);
    m_services.pasteboard->setReadGate([this](const PasteboardOrigin& origin) { return mayRead(origin); });
    if (m_services.surroundingText) {
        m_surroundingText = new SurroundingTextCapture(m_services.surroundingText, this);
        connect(m_surroundingText, &SurroundingTextCapture::captured, this,
                [this](qint64 changeCount, const std::optional<QString>& selectedText,
                       const std::optional<QString>& before, const std::optional<QString>& after) {
                    // Behind the copy's own insert, which may still wait
                    // for a picture to decode.
                    m_queue.post([this, changeCount, selectedText, before, after] {
                        applyContext(changeCount, selectedText, std::nullopt, before, after);
                    });
                });
    }
}

ClipboardCapture::~ClipboardCapture() { m_services.pasteboard->setReadGate(nullptr); }

void ClipboardCapture::skipCurrent() { m_lastChangeCount = m_services.pasteboard->changeCount(); }

void ClipboardCapture::stopSurroundingTextCapture()
{
    delete m_surroundingText;
    m_surroundingText = nullptr;
}

void ClipboardCapture::startPolling()
{
    m_pollTimer.stop();
    skipCurrent();
    // Where every change is reported, a poll only wakes the process for
    // nothing, several times a second for as long as it runs.
    if (!m_services.pasteboard->reportsEveryChange())
        m_pollTimer.start();
}

void ClipboardCapture::checkClipboard()
{
    Pasteboard& pb = *m_services.pasteboard;
    const qint64 count = pb.changeCount();
    if (count == m_lastChangeCount)
        return;
    // The change counts as seen whatever follows decides.
    m_lastChangeCount = count;

    if (m_services.pause->isActive())
        return;

    const StoreSettings& settings = *m_services.settings;
    const PasteboardContents contents = pb.contents();
    const bool judged = contents.origin && m_judged && m_judged->first == *contents.origin;
    const CopySource origin = judged ? m_judged->second : copySource(contents.origin);
    const std::optional<FrontApp>& front = origin.application;
    const std::optional<QString> source = front ? unlessEmpty(front->name) : std::nullopt;

    if (settings.respectPrivacyMarkers && CaptureFilter::hasPrivacyMarker(contents)) {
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

    const CopyContext context = contextOf(front, count);
    if (!contents.fileUrls.isEmpty()) {
        captureFiles(contents.fileUrls, source);
        requestContext(context, contents.text);
    } else if (contents.image) {
        captureImage(contents, source);
        requestContext(context, contents.text);
    } else {
        captureText(contents, source, context);
    }
}

ClipboardCapture::CopyContext ClipboardCapture::contextOf(const std::optional<FrontApp>& front,
                                                          qint64 changeCount) const
{
    CopyContext context;
    context.changeCount = changeCount;
    // Copies made in our own windows get no context.
    const StoreSettings& settings = *m_services.settings;
    if (front && settings.captureWindowTitle && front->pid != QCoreApplication::applicationPid())
        context.windowTitle = cleanedWindowTitle(m_services.frontApplication->windowTitle(front->windowId));
    if (front && front->pid && *front->pid != QCoreApplication::applicationPid() && m_surroundingText
        && settings.captureSurroundingContext)
        context.surroundingTextPid = front->pid;
    return context;
}

ClipboardCapture::CopySource ClipboardCapture::copySource(const std::optional<PasteboardOrigin>& origin) const
{
    FrontApplication& apps = *m_services.frontApplication;
    if (!origin)
        return {apps.foreignFrontAt(std::nullopt), std::nullopt};
    // The program that took the clipboard made the copy.
    if (auto owner = apps.applicationOfOwner(origin->ownerWindow, origin->ownerPid))
        return {std::move(owner), std::nullopt};
    // A program without a window of its own: a tool in the tray, or a
    // command run in a terminal. The copy is recorded from the window that
    // was active at that moment, whatever is active by now; the program
    // itself still counts for the exclusions.
    const std::optional<quint64> time = origin->time ? std::optional<quint64>(origin->time) : std::nullopt;
    return {apps.foreignFrontAt(time), apps.processOfOwner(origin->ownerWindow, origin->ownerPid)};
}

bool ClipboardCapture::mayRead(const PasteboardOrigin& origin)
{
    CopySource source = copySource(origin);
    const bool excluded = exclusion(source).has_value();
    m_judged = std::pair{origin, std::move(source)};
    return !excluded;
}

std::optional<std::pair<QString, QString>> ClipboardCapture::exclusion(const CopySource& source) const
{
    const StoreSettings& settings = *m_services.settings;
    // The program that took the clipboard first: a password manager in the
    // tray copies while any other window is in front.
    for (const std::optional<FrontApp>* app : {&source.windowlessOwner, &source.application}) {
        if (!*app)
            continue;
        const QStringList names = QStringList{(*app)->bundleId} + (*app)->names;
        if (const auto reason = CaptureFilter::excludedAppReason(names, settings.excludePasswordManagers,
                                                                 settings.customExcludedBundleIDs))
            return std::pair{*reason, unlessEmpty((*app)->bundleId).value_or(QStringLiteral("-"))};
    }
    return std::nullopt;
}

int ClipboardCapture::filesPerCopyLimit() const
{
    return std::clamp(m_services.settings->maxRemember / 2, 1, maxFilesPerCopy);
}

ClipboardItem ClipboardCapture::capturedItem(ClipboardItem item, const std::optional<QString>& source) const
{
    item.sourceApp = source;
    m_target.categorize(item);
    return item;
}

void ClipboardCapture::captureFiles(const QList<QUrl>& urls, const std::optional<QString>& source)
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
        if (pictureFileExtensions().contains(QFileInfo(path).suffix().toLower())) {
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
        m_queue.post([this, items] { m_target.insertCopiedFiles(items); });
        return;
    }
    m_queue.postAfter(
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
            m_target.insertCopiedFiles(items);
        });
}

void ClipboardCapture::captureImage(const PasteboardContents& contents, const std::optional<QString>& source)
{
    const QDateTime now = m_services.clock->now();
    // The picture on top, for the worker to tell a repeat of it without the
    // main thread decoding anything.
    const QList<ClipboardItem>& history = m_target.capturedHistory();
    const ImageHandle top = !history.isEmpty() && history.first().isImage ? history.first().image : ImageHandle();
    m_queue.postAfter(
        [contents, top, source, now, categorize = m_target.categorizer()] {
            CapturedPicture captured{decodeCapturedPicture(*contents.image, top), std::nullopt};
            // An undecodable picture falls through to the text, in the
            // same step, so that nothing copied later overtakes it.
            if (captured.image.isNull())
                captured.text = textItem(contents, source, now, categorize);
            return captured;
        },
        [this, source, now](const CapturedPicture& captured) {
            if (captured.image.isNull()) {
                if (captured.text)
                    m_target.insertText(captured.text->item, captured.text->keys);
                return;
            }
            ClipboardItem item = ClipboardItem::makeImage(captured.image);
            item.timestamp = now;
            m_target.insertImage(capturedItem(std::move(item), source));
        });
}

void ClipboardCapture::applyTextVerdicts(ClipboardItem& item, const QStringList& types)
{
    const QString text = item.content.toString();
    item.isCode = CodeDetector::detect(text, item.sourceApp, types);
    item.setDetectedLanguage(item.isCode ? CodeDetector::detectLanguage(text, item.sourceApp) : std::nullopt);
    item.isMarkdown = !item.isCode && MarkdownDetector::detect(text);
}

void ClipboardCapture::captureText(const PasteboardContents& contents, const std::optional<QString>& source,
                                   const CopyContext& context)
{
    m_queue.postAfter(
        [contents, source, now = m_services.clock->now(), categorize = m_target.categorizer()] {
            return textItem(contents, source, now, categorize);
        },
        [this, context, converted = !contents.text](const std::optional<CapturedText>& captured) {
            if (!captured)
                return;
            m_target.insertText(captured->item, captured->keys);
            // Of a copy offered only as RTF the text is known from here on.
            if (converted)
                requestContext(context, captured->item.content.toString());
        });
    if (contents.text)
        requestContext(context, contents.text);
}

void ClipboardCapture::requestContext(const CopyContext& context, const std::optional<QString>& selectedText)
{
    // Queued after the insert, so that it finds the new item on top.
    if (context.windowTitle)
        m_queue.post([this, context, selectedText] {
            applyContext(context.changeCount, selectedText, context.windowTitle);
        });
    if (context.surroundingTextPid && m_surroundingText)
        m_surroundingText->request(*context.surroundingTextPid, selectedText, context.changeCount);
}

void ClipboardCapture::applyContext(qint64 changeCount, const std::optional<QString>& selectedText,
                                    const std::optional<QString>& title, const std::optional<QString>& before,
                                    const std::optional<QString>& after)
{
    const QList<ClipboardItem>& history = m_target.capturedHistory();
    if (changeCount != m_lastChangeCount || history.isEmpty())
        return;
    const ClipboardItem& top = history.first();
    const bool sameText = selectedText && *selectedText == top.content;
    const bool recent = top.timestamp > m_services.clock->now().addMSecs(-m_services.contextMatchMs);
    if (!sameText && !recent)
        return;
    // What the item already has is kept; an absent result clears nothing.
    ClipboardItem filled = top;
    if (!filled.sourceWindowTitle && title)
        filled.sourceWindowTitle = title;
    if (!filled.sourceContextBefore() && before)
        filled.setSourceContextBefore(before);
    if (!filled.sourceContextAfter() && after)
        filled.setSourceContextAfter(after);
    if (filled.sourceWindowTitle == top.sourceWindowTitle && filled.sourceContextBefore() == top.sourceContextBefore()
        && filled.sourceContextAfter() == top.sourceContextAfter())
        return;
    m_target.replaceTop(filled);
}

} // namespace quorvane

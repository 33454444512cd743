/*
 * Routes a chosen menu entry to the code that carries it out. perform() switches on the entry's
 * action and calls one of the helpers built in the constructor, a service handed in from outside,
 * or a method here that announces a request through AppNotifications. unavailableActions() reports
 * what the given services cannot do, and the handlers here that use an optional service pointer
 * test it again, so a missing one makes them do nothing. Outcomes that must not arrive while the
 * menu is still closing are queued to a later turn of the event loop.
 */
#include "picker/actions/ItemActions.h"

#include "ai/ItemAiRequests.h"
#include "ai/TextTransformer.h"
#include "picker/actions/ActionResults.h"
#include "picker/actions/BackgroundRemover.h"
#include "picker/actions/BarcodeHelper.h"
#include "picker/actions/ColorPickerPanel.h"
#include "picker/actions/FileActions.h"
#include "picker/actions/ImageResizer.h"
#include "picker/actions/ItemImageSource.h"
#include "picker/actions/LinkActions.h"
#include "picker/actions/NotesAndRemindersActions.h"
#include "picker/actions/OCRHelper.h"
#include "picker/actions/QRCodeMaker.h"
#include "picker/actions/SharingServiceController.h"
#include "picker/actions/TextToolActions.h"
#include "platform/ApplicationOpener.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "ui/AppNotifications.h"

#include <QPointer>

namespace quorvane {

// The helpers are built from m_services, not from the argument, which has been moved from by then.
// This relies on m_services being declared before them in the class, since members are initialised
// in declaration order. The helpers are owned here; the services are plain pointers that are not.
ItemActions::ItemActions(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_links(std::make_unique<LinkActions>(m_services.results, m_services.urls))
    , m_files(std::make_unique<FileActions>(
          FileActions::Services{m_services.store, m_services.fileManager, m_services.folders}))
    , m_notesAndReminders(std::make_unique<NotesAndRemindersActions>(m_services.notesAndReminders))
{
    // TextToolActions takes the results by reference, so it can exist only when there are some.
    // Without them the pointer stays null, and each use of it must test for that.
    if (m_services.results)
        m_textTools = std::make_unique<TextToolActions>(*m_services.results, m_services.workers);
}

// Defined here, where the helper classes are complete: the header only declares them, and
// unique_ptr needs the full type to delete its object.
ItemActions::~ItemActions() = default;

// The list is worked out afresh on each call from the service pointers and from what the helpers
// say they can do. Some actions stand for a group, so one missing service can add several entries.
QList<ItemAction> ItemActions::unavailableActions() const
{
    QList<ItemAction> missing;
    if (!m_services.sharing)
        missing.append(ItemAction::share);
    if (!m_services.ocr)
        missing.append(ItemAction::extractText);
    if (!m_services.barcodes)
        missing.append(ItemAction::copyQRContent);
    if (!m_services.colorPicker)
        missing.append(ItemAction::pickColor);
    if (!m_services.contentEditor)
        missing.append(ItemAction::editContent);
    // The Markdown link is performed by LinkActions, yet it is listed here because it depends on
    // the same results object, whose absence is what leaves m_textTools null.
    if (!m_textTools)
        missing << ItemAction::toUppercase << ItemAction::toLowercase << ItemAction::toTitleCase
                << ItemAction::removeLineBreaks << ItemAction::cleanUpFormatting << ItemAction::extract
                << ItemAction::copyAsMarkdownLink;
    if (!m_links->canOpen())
        missing << ItemAction::openURL << ItemAction::searchGoogle;
    if (!m_files->canReveal())
        missing.append(ItemAction::revealInFinder);
    if (!m_services.store)
        missing << ItemAction::copyFilePath << ItemAction::copyFilename;
    // Saving needs the store as well as the folders, because saveImageTo() names the file after
    // the store's clock and returns early without it.
    if (!m_services.store || !m_files->canSave())
        missing << ItemAction::saveToDesktop << ItemAction::saveToDownloads << ItemAction::saveToPictures;
    if (!m_notesAndReminders->remindersAvailable())
        missing.append(ItemAction::addToReminders);
    if (!m_notesAndReminders->notesAvailable())
        missing.append(ItemAction::addToNotes);
    if (!m_services.backgrounds)
        missing.append(ItemAction::removeBackground);
    if (!m_services.qrCodes)
        missing.append(ItemAction::generateQRCode);
    return missing;
}

// An entry without an action does nothing. Which other fields of the entry matter depends on the
// action: file and application for sharing and opening, url for links, value for extraction,
// translation and AI transforms. The rest work from the item alone.
void ItemActions::perform(const ClipboardItem& item, const ItemMenuEntry& entry, const QPoint& anchor)
{
    if (!entry.action)
        return;
    switch (*entry.action) {
    case ItemAction::addOrEditLabel:
        addOrEditLabelClicked(item);
        break;
    case ItemAction::removeLabel:
        removeLabelClicked(item);
        break;
    case ItemAction::saveAsSnippet:
        saveAsSnippetClicked(item);
        break;
    case ItemAction::dontSuggest:
        dontSuggestClicked(item);
        break;
    case ItemAction::editContent:
        editContentClicked(item);
        break;
    case ItemAction::share:
        // An empty file name becomes none, so that share() can tell "no copy of the picture" from
        // a path without testing for an empty string.
        shareClicked(item, entry.file.isEmpty() ? std::nullopt : std::optional<QString>(entry.file), anchor);
        break;
    case ItemAction::openInApp:
        if (entry.application)
            openInAppClicked(entry.application->id, entry.file);
        break;
    case ItemAction::extractText:
        extractTextFromImage(item);
        break;
    case ItemAction::copyQRContent:
        copyQRContent(item);
        break;
    case ItemAction::pickColor:
        pickColorClicked(item);
        break;
    case ItemAction::toUppercase:
        if (m_textTools)
            m_textTools->toUppercase(item);
        break;
    case ItemAction::toLowercase:
        if (m_textTools)
            m_textTools->toLowercase(item);
        break;
    case ItemAction::toTitleCase:
        if (m_textTools)
            m_textTools->toTitleCase(item);
        break;
    case ItemAction::removeLineBreaks:
        if (m_textTools)
            m_textTools->removeLineBreaks(item);
        break;
    case ItemAction::cleanUpFormatting:
        if (m_textTools)
            m_textTools->cleanUpFormatting(item);
        break;
    case ItemAction::extract:
        if (m_textTools)
            m_textTools->extractClicked(item, entry.value);
        break;
    case ItemAction::openURL:
        m_links->openURL(entry.url);
        break;
    case ItemAction::searchGoogle:
        m_links->searchGoogleClicked(item);
        break;
    case ItemAction::copyAsMarkdownLink:
        m_links->copyAsMarkdownLink(item);
        break;
    case ItemAction::revealInFinder:
        m_files->revealInFinder(item);
        break;
    case ItemAction::copyFilePath:
        m_files->copyFilePath(item);
        break;
    case ItemAction::copyFilename:
        m_files->copyFilename(item);
        break;
    // The returned path is dropped in all three save cases: saveImageTo() reveals the file and
    // reports a failed read or write itself.
    case ItemAction::saveToDesktop:
        m_files->saveImageTo(item, UserFolders::Folder::desktop);
        break;
    case ItemAction::saveToDownloads:
        m_files->saveImageTo(item, UserFolders::Folder::downloads);
        break;
    case ItemAction::saveToPictures:
        m_files->saveImageTo(item, UserFolders::Folder::pictures);
        break;
    case ItemAction::addToReminders:
        m_notesAndReminders->addToReminders(item);
        break;
    case ItemAction::addToNotes:
        m_notesAndReminders->addToNotes(item);
        break;
    case ItemAction::resizeHalf:
        resizeAndCopy(item, 0.5);
        break;
    case ItemAction::resizeQuarter:
        resizeAndCopy(item, 0.25);
        break;
    case ItemAction::copyDimensions:
        copyDimensions(item);
        break;
    case ItemAction::removeBackground:
        removeBackgroundClicked(item);
        break;
    case ItemAction::generateQRCode:
        generateQRCode(item);
        break;
    case ItemAction::translateToLanguage:
        // The value names the target language. Without one, or without a shared request object, no
        // request is made.
        if (ItemAiRequests* ai = ItemAiRequests::shared(); ai && !entry.value.isEmpty())
            ai->requestTranslation(item.id, entry.value);
        break;
    case ItemAction::openTranslationSettings:
        // The window first: a tab asked of a window that is not open would
        // wait unseen.
        Q_EMIT AppNotifications::shared().openSettings();
        Q_EMIT AppNotifications::shared().openSettingsAI();
        break;
    case ItemAction::transformAI:
        // The value is text and must first be turned into a known action; one that actionFromRaw()
        // does not recognise requests nothing.
        if (ItemAiRequests* ai = ItemAiRequests::shared())
            if (const auto action = TextTransformer::actionFromRaw(entry.value))
                ai->requestTransform(item.id, *action);
        break;
    }
}

// An item without a label sends an empty string, so the receiver sees no difference between no
// label and an empty one.
void ItemActions::addOrEditLabelClicked(const ClipboardItem& item)
{
    Q_EMIT AppNotifications::shared().showLabelEditor(item.id, item.customLabel().value_or(QString()));
}

void ItemActions::removeLabelClicked(const ClipboardItem& item)
{
    // On the next turn, after the menu has gone.
    QPointer<ClipboardManager> store(m_services.store);
    // Only the id is captured, since the item is a reference that may no longer be valid when the
    // queued call runs. The store is held by a QPointer for the same reason, and with this object
    // as context Qt drops the call if the object is destroyed first.
    const QUuid id = item.id;
    QMetaObject::invokeMethod(
        this,
        [store, id] {
            if (store)
                store->setCustomLabel(id, std::nullopt, std::nullopt);
        },
        Qt::QueuedConnection);
}

void ItemActions::saveAsSnippetClicked(const ClipboardItem& item)
{
    Q_EMIT AppNotifications::shared().showSnippetSaver(item.content.toString());
}

void ItemActions::dontSuggestClicked(const ClipboardItem& item)
{
    // The history's copy is what the suggestion rule judged.
    if (!m_services.store)
        return;
    // An item that has left the history since the menu opened is not found, and nothing is
    // dismissed.
    if (const std::optional<ClipboardItem> stored = m_services.store->item(item.id))
        m_services.store->dismissSuggestion(stored->content.toString());
}

void ItemActions::editContentClicked(const ClipboardItem& item)
{
    Q_EMIT AppNotifications::shared().showContentEditor(item.id, item.content.toString());
}

void ItemActions::shareClicked(const ClipboardItem& item, const std::optional<QString>& imageCopy, const QPoint& anchor)
{
    if (m_services.sharing)
        m_services.sharing->share(item, imageCopy, anchor);
}

// Both the application and the file must be given. On failure the opener's own error text goes to
// the log, while the user sees a fixed message.
void ItemActions::openInAppClicked(const QString& applicationId, const QString& file)
{
    if (!m_services.opener || applicationId.isEmpty() || file.isEmpty())
        return;
    QString error;
    if (!m_services.opener->openWith(applicationId, file, &error)) {
        DiagnosticLogger::shared().logError(QStringLiteral("Open in application failed"), error);
        Q_EMIT AppNotifications::shared().actionError(QStringLiteral("Couldn't open the file"));
    }
}

void ItemActions::extractTextFromImage(const ClipboardItem& item)
{
    if (m_services.ocr)
        m_services.ocr->runExtractTextAction(item);
}

void ItemActions::pickColorClicked(const ClipboardItem& item)
{
    if (m_services.colorPicker)
        m_services.colorPicker->show(item);
}

void ItemActions::resizeAndCopy(const ClipboardItem& item, qreal scale)
{
    if (!m_services.results)
        return;
    // A picture whose file went away cannot be read: told, as by the other
    // image tools, rather than nothing happening.
    const QImage picture = item.image.toImage();
    // A null picture skips the scaling, so an unreadable picture and a failed scaling both end in
    // the one check below, and only a real image is inserted.
    const QImage resized = picture.isNull() ? QImage() : ImageResizer::resized(picture, scale);
    if (resized.isNull()) {
        DiagnosticLogger::shared().logError(QStringLiteral("image_resize"), QStringLiteral("unreadable"));
        Q_EMIT AppNotifications::shared().actionError(unreadableImageMessage());
        return;
    }
    m_services.results->insertImageResult(resized);
}

void ItemActions::copyDimensions(const ClipboardItem& item)
{
    if (!m_services.results)
        return;
    // The size stored with the item comes first, then the size of the picture itself. With
    // neither, the text is made from a size of 0 by 0.
    const QSizeF size = item.imageSize().value_or(item.image.isNull() ? QSizeF(0, 0) : QSizeF(item.image.size()));
    m_services.results->insertTextResult(ImageResizer::dimensionsText(size));
}

void ItemActions::removeBackgroundClicked(const ClipboardItem& item)
{
    if (m_services.backgrounds)
        m_services.backgrounds->removeBackground(item);
}

void ItemActions::generateQRCode(const ClipboardItem& item)
{
    if (!m_services.qrCodes || !m_services.results)
        return;
    const QImage code = m_services.qrCodes->make(item.content.toString());
    // A null image is how the maker says that it could not encode the text; the user is told and
    // nothing is inserted.
    if (code.isNull())
        Q_EMIT AppNotifications::shared().actionError(QRCodeMaker::failedMessage());
    else
        m_services.results->insertImageResult(code);
}

// Decodes the picture and inserts the code's text as a new result. An item that offers no image
// source, a picture without a code and a code with empty text all give the same message, and each
// outcome is delivered by a queued call.
void ItemActions::copyQRContent(const ClipboardItem& item)
{
    if (!m_services.barcodes || !m_services.results)
        return;
    const std::optional<ItemImageSource> source = ItemImageSource::of(item);
    if (!source) {
        // After the menu action has returned, as every outcome of the reader.
        QMetaObject::invokeMethod(
            this, [] { Q_EMIT AppNotifications::shared().actionError(noQrCodeMessage()); }, Qt::QueuedConnection);
        return;
    }
    // The decode may finish after this object is gone, so the callback holds a QPointer rather
    // than this and checks it before use.
    QPointer<ItemActions> self(this);
    m_services.barcodes->performDecode(*source, [self](const std::optional<QString>& payload) {
        if (!self)
            return;
        // Queuing on self moves the outcome to this object's thread and a later turn, wherever and
        // however soon the callback was called.
        QMetaObject::invokeMethod(
            self,
            [self, payload] {
                if (!self)
                    return;
                // An empty payload counts as no code, so an empty text item is never inserted. The
                // results pointer was tested before decoding began and is not changed afterwards,
                // but the object behind it must still exist when this runs.
                if (!payload || payload->isEmpty())
                    Q_EMIT AppNotifications::shared().actionError(noQrCodeMessage());
                else
                    self->m_services.results->insertTextResult(*payload);
            },
            Qt::QueuedConnection);
    });
}

} // namespace quorvane

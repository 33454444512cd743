#include "picker/actions/ItemActions.h"

#include "ai/ItemAiRequests.h"
#include "ai/TextTransformer.h"
#include "picker/actions/ActionResults.h"
#include "picker/actions/BarcodeHelper.h"
#include "picker/actions/ColorPickerPanel.h"
#include "picker/actions/ItemImageSource.h"
#include "picker/actions/OCRHelper.h"
#include "picker/actions/SharingServiceController.h"
#include "platform/ApplicationOpener.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "ui/AppNotifications.h"

#include <QPointer>

namespace quorvane {

ItemActions::ItemActions(Services services, QObject* parent) : QObject(parent), m_services(services) {}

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
    return missing;
}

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
    case ItemAction::translateToLanguage:
        if (ItemAiRequests* ai = ItemAiRequests::shared(); ai && !entry.value.isEmpty())
            ai->requestTranslation(item.id, entry.value);
        break;
    case ItemAction::openTranslationSettings:
        Q_EMIT AppNotifications::shared().openSettingsAI();
        break;
    case ItemAction::transformAI:
        if (ItemAiRequests* ai = ItemAiRequests::shared())
            if (const auto action = TextTransformer::actionFromRaw(entry.value))
                ai->requestTransform(item.id, *action);
        break;
    }
}

void ItemActions::addOrEditLabelClicked(const ClipboardItem& item)
{
    Q_EMIT AppNotifications::shared().showLabelEditor(item.id, item.customLabel.value_or(QString()));
}

void ItemActions::removeLabelClicked(const ClipboardItem& item)
{
    // On the next turn, after the menu has gone.
    QPointer<ClipboardManager> store(m_services.store);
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
    Q_EMIT AppNotifications::shared().showSnippetSaver(item.content);
}

void ItemActions::dontSuggestClicked(const ClipboardItem& item)
{
    // The history's copy is what the suggestion rule judged.
    if (!m_services.store)
        return;
    if (const std::optional<ClipboardItem> stored = m_services.store->item(item.id))
        m_services.store->dismissSuggestion(stored->content);
}

void ItemActions::editContentClicked(const ClipboardItem& item)
{
    Q_EMIT AppNotifications::shared().showContentEditor(item.id, item.content);
}

void ItemActions::shareClicked(const ClipboardItem& item, const std::optional<QString>& imageCopy, const QPoint& anchor)
{
    if (m_services.sharing)
        m_services.sharing->share(item, imageCopy, anchor);
}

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
    QPointer<ItemActions> self(this);
    m_services.barcodes->performDecode(*source, [self](const std::optional<QString>& payload) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self,
            [self, payload] {
                if (!self)
                    return;
                if (!payload || payload->isEmpty())
                    Q_EMIT AppNotifications::shared().actionError(noQrCodeMessage());
                else
                    self->m_services.results->insertTextResult(*payload);
            },
            Qt::QueuedConnection);
    });
}

} // namespace quorvane

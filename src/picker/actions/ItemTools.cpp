/*
 * Builds the picker's item tools once, in dependency order, and then forwards each call to the
 * tool that does the work. The result sink comes first because several tools keep a reference to
 * it, then the single tools, then the actions that combine them, and last the menu that triggers
 * those actions. Tools whose platform service is null stay null, and that null is passed on to the
 * actions.
 */
#include "picker/actions/ItemTools.h"

#include "picker/actions/ActionResults.h"
#include "picker/actions/BackgroundRemover.h"
#include "picker/actions/BarcodeHelper.h"
#include "picker/actions/ColorPickerPanel.h"
#include "picker/actions/ItemActions.h"
#include "picker/actions/ItemContextMenu.h"
#include "picker/actions/OCRHelper.h"
#include "picker/actions/QRCodeMaker.h"
#include "picker/actions/SharingServiceController.h"
#include "picker/preview/ToolTempFiles.h"
#include "picker/preview/PreviewWindowController.h"

#include <QWindow>

namespace quorvane {

// The store is dereferenced here, before the body runs, so it must not be null.
ItemTools::ItemTools(const Services& services, QObject* parent)
    : QObject(parent), m_services(services), m_results(std::make_unique<ActionResults>(*services.store))
{
    const ToolTempFiles temp(services.tempDir);
    m_preview = std::make_unique<PreviewWindowController>(
        PreviewWindowController::Services{temp, services.opener, services.pickerWindow, services.frontApplication,
                                          services.keyboard});
    // Without a recognizer m_ocr stays null, which is also what offersTextRecognition() reports.
    if (services.textRecognizer)
        m_ocr = std::make_unique<OCRHelper>(*services.textRecognizer, *m_results);
    if (services.barcodeReader)
        m_barcodes = std::make_unique<BarcodeHelper>(*services.barcodeReader);
    if (services.segmenter)
        m_backgrounds = std::make_unique<BackgroundRemover>(*services.segmenter, *m_results);
    if (services.qrEncoder)
        m_qrCodes = std::make_unique<QRCodeMaker>(*services.qrEncoder);
    m_sharing = std::make_unique<SharingServiceController>(
        SharingServiceController::Services{services.mail, services.opener, temp});

    ColorPickerPanel::Services colour;
    // The lambda reads m_preview when called. The preview is declared before the colour picker, so
    // it is destroyed after it and the pointer holds.
    colour.closePreview = [this] { m_preview->dismiss(); };
    colour.pickerWindow = services.pickerWindow;
    colour.keyboard = services.keyboard;
    m_colorPicker = std::make_unique<ColorPickerPanel>(*m_results, colour);

    // These are borrowed pointers into the members made above, so this step must follow them.
    // Moving it up would hand over null for a tool that exists.
    ItemActions::Services actions;
    actions.store = services.store;
    actions.results = m_results.get();
    actions.opener = services.opener;
    actions.sharing = m_sharing.get();
    actions.ocr = m_ocr.get();
    actions.barcodes = m_barcodes.get();
    actions.colorPicker = m_colorPicker.get();
    actions.backgrounds = m_backgrounds.get();
    actions.qrCodes = m_qrCodes.get();
    actions.contentEditor = services.contentEditor;
    actions.urls = services.urls;
    actions.fileManager = services.fileManager;
    actions.folders = services.folders;
    actions.notesAndReminders = services.notesAndReminders;
    m_actions = std::make_unique<ItemActions>(actions);

    m_menu = std::make_unique<ItemContextMenu>(
        ItemContextMenu::Services{services.store, services.opener, m_actions.get(), temp});
}

// Defaulted here because the unique_ptr members need complete types to delete, and the header only
// forward-declares them. Members go in reverse order: menu, actions, tools, results.
ItemTools::~ItemTools() = default;

void ItemTools::togglePreview(const ClipboardItem& item) { m_preview->toggle(item); }

void ItemTools::extractText(const ClipboardItem& item)
{
    // Does nothing when text recognition is missing.
    if (m_ocr)
        m_ocr->runExtractTextAction(item);
}

void ItemTools::pickColor(const ClipboardItem& item) { m_colorPicker->show(item); }

void ItemTools::removeBackground(const ClipboardItem& item)
{
    // The same work as the menu's entry.
    m_actions->removeBackgroundClicked(item);
}

QMenu* ItemTools::showItemMenu(const ClipboardItem& item, const QPoint& globalPos)
{
    return m_menu->popup(item, globalPos);
}

QMenu* ItemTools::showPinMenu(const ClipboardItem& item, const QPoint& globalPos)
{
    return m_menu->popup(item, globalPos, ItemContextMenu::Subject::quickPin);
}

bool ItemTools::isPreviewShowing() const { return m_preview->isShowing(); }

void ItemTools::closePreviews() { m_preview->dismiss(); }

} // namespace quorvane

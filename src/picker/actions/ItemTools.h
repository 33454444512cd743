#pragma once

#include "store/ClipboardItem.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QWindow;

namespace quorvane {

class ActionResults;
class ApplicationOpener;
class BackgroundRemover;
class BarcodeHelper;
class BarcodeReader;
class ClipboardManager;
class ColorPickerPanel;
class FileManager;
class FrontApplication;
class ForegroundSegmenter;
class NotesAndReminders;
class UrlOpener;
class UserFolders;
class ItemActions;
class ItemContextMenu;
class KeyboardOwner;
class MailComposer;
class OCRHelper;
class PreviewWindowController;
class QRCodeEncoder;
class QRCodeMaker;
class SharingServiceController;
class TextRecognizer;

// The item tools of the picker, made once for the run: the item menu and
// its actions, the preview, text recognition, barcode reading, sharing and
// the colour picker, all delivering their results through one
// ActionResults. A tool whose platform service is missing is not offered.
class ItemTools : public QObject {
    Q_OBJECT
public:
    struct Services {
        ClipboardManager* store = nullptr;          // required
        TextRecognizer* textRecognizer = nullptr;   // none: no text recognition
        BarcodeReader* barcodeReader = nullptr;     // none: no QR reading
        QRCodeEncoder* qrEncoder = nullptr;         // none: no QR codes made
        ForegroundSegmenter* segmenter = nullptr;   // none: no background removal
        ApplicationOpener* opener = nullptr;        // none: no "Open in", no default application
        MailComposer* mail = nullptr;               // none: no e-mail sharing
        UrlOpener* urls = nullptr;                  // none: no links opened, no web search
        FileManager* fileManager = nullptr;         // none: no "Show in File Manager"
        UserFolders* folders = nullptr;             // none: no "Save to"
        NotesAndReminders* notesAndReminders = nullptr; // none or unavailable: no "Add to ..."
        QString tempDir;                            // empty: the application's private one
        bool contentEditor = false;                 // the picker has a content editor for "Edit…"
        // The picker's window while it is on screen and not on its way out:
        // the preview and the colour picker open over it and give it the
        // keyboard back when they close.
        std::function<QWindow*()> pickerWindow;
        FrontApplication* frontApplication = nullptr; // where a board item's preview opens
        // The preview and the colour picker take the keyboard from it, and
        // give it back there when they close.
        KeyboardOwner* keyboard = nullptr;
    };

    explicit ItemTools(const Services& services, QObject* parent = nullptr);
    ~ItemTools() override;

    // The hooks of the picker.
    void togglePreview(const ClipboardItem& item);
    void extractText(const ClipboardItem& item);
    void pickColor(const ClipboardItem& item);
    void removeBackground(const ClipboardItem& item);
    QMenu* showItemMenu(const ClipboardItem& item, const QPoint& globalPos);
    // The same menu for a quick pin's text, without what only a history
    // item can keep.
    QMenu* showPinMenu(const ClipboardItem& item, const QPoint& globalPos);
    bool isPreviewShowing() const;
    void closePreviews();

    bool offersTextRecognition() const { return m_ocr != nullptr; }
    bool offersBackgroundRemoval() const { return m_backgrounds != nullptr; }

    ActionResults& results() const { return *m_results; }
    PreviewWindowController& preview() const { return *m_preview; }
    ColorPickerPanel& colorPicker() const { return *m_colorPicker; }
    OCRHelper* ocr() const { return m_ocr.get(); }
    ItemActions& actions() const { return *m_actions; }
    ItemContextMenu& contextMenu() const { return *m_menu; }

private:
    Services m_services;
    std::unique_ptr<ActionResults> m_results;
    std::unique_ptr<PreviewWindowController> m_preview;
    std::unique_ptr<OCRHelper> m_ocr;
    std::unique_ptr<BarcodeHelper> m_barcodes;
    std::unique_ptr<BackgroundRemover> m_backgrounds;
    std::unique_ptr<QRCodeMaker> m_qrCodes;
    std::unique_ptr<SharingServiceController> m_sharing;
    std::unique_ptr<ColorPickerPanel> m_colorPicker;
    std::unique_ptr<ItemActions> m_actions;
    std::unique_ptr<ItemContextMenu> m_menu;
};

} // namespace quorvane

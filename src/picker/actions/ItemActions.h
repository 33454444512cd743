#pragma once

#include "picker/actions/ItemMenuModel.h"
#include "store/ClipboardItem.h"

#include <QObject>
#include <QPoint>

namespace quorvane {

class ActionResults;
class ApplicationOpener;
class BackgroundRemover;
class BarcodeHelper;
class ClipboardManager;
class ColorPickerPanel;
class OCRHelper;
class QRCodeMaker;
class SharingServiceController;

// What the entries of the item menu do. The editors are not opened here:
// their notifications ask the picker to open them, and the picker looks the
// item up again, so it shows the item as it is now. Main thread.
class ItemActions : public QObject {
    Q_OBJECT
public:
    struct Services {
        ClipboardManager* store = nullptr;
        ActionResults* results = nullptr;
        ApplicationOpener* opener = nullptr;
        SharingServiceController* sharing = nullptr;
        OCRHelper* ocr = nullptr;
        BarcodeHelper* barcodes = nullptr;
        ColorPickerPanel* colorPicker = nullptr;
        BackgroundRemover* backgrounds = nullptr;
        QRCodeMaker* qrCodes = nullptr;
        // The picker can open its content editor for "Edit…".
        bool contentEditor = false;
    };

    explicit ItemActions(Services services, QObject* parent = nullptr);

    // The actions whose service this system lacks.
    QList<ItemAction> unavailableActions() const;

    // Runs the entry's action for the item; `anchor` is where the menu was.
    void perform(const ClipboardItem& item, const ItemMenuEntry& entry, const QPoint& anchor);

    void addOrEditLabelClicked(const ClipboardItem& item);
    void removeLabelClicked(const ClipboardItem& item);
    void saveAsSnippetClicked(const ClipboardItem& item);
    void dontSuggestClicked(const ClipboardItem& item);
    void editContentClicked(const ClipboardItem& item);
    void shareClicked(const ClipboardItem& item, const std::optional<QString>& imageCopy, const QPoint& anchor);
    void openInAppClicked(const QString& applicationId, const QString& file);
    void extractTextFromImage(const ClipboardItem& item);
    void copyQRContent(const ClipboardItem& item);
    void pickColorClicked(const ClipboardItem& item);
    // A copy of the picture at `scale` of its size; nothing without a
    // loaded picture.
    void resizeAndCopy(const ClipboardItem& item, qreal scale);
    void copyDimensions(const ClipboardItem& item);
    void removeBackgroundClicked(const ClipboardItem& item);
    void generateQRCode(const ClipboardItem& item);

    static QString noQrCodeMessage() { return QStringLiteral("No QR code found in image"); }

private:
    Services m_services;
};

} // namespace quorvane

#pragma once

#include "picker/actions/ItemMenuModel.h"
#include "store/ClipboardItem.h"

#include <QObject>
#include <QPoint>

#include <memory>

class QThreadPool;

namespace quorvane {

class ActionResults;
class ApplicationOpener;
class BackgroundRemover;
class BarcodeHelper;
class ClipboardManager;
class ColorPickerPanel;
class FileActions;
class FileManager;
class LinkActions;
class NotesAndReminders;
class NotesAndRemindersActions;
class OCRHelper;
class QRCodeMaker;
class SharingServiceController;
class TextToolActions;
class UrlOpener;
class UserFolders;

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
        UrlOpener* urls = nullptr;                 // none: no links opened, no web search
        FileManager* fileManager = nullptr;        // none: no "Show in File Manager"
        UserFolders* folders = nullptr;            // none: no "Save to"
        NotesAndReminders* notesAndReminders = nullptr; // none or unavailable: no "Add to ..."
        QThreadPool* workers = nullptr;            // runs what reads a whole text; none: the application's pool
    };

    explicit ItemActions(Services services, QObject* parent = nullptr);
    ~ItemActions() override;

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
    // A copy of the picture at `scale` of its size; a picture that cannot
    // be read (its file gone) is told as an action error.
    void resizeAndCopy(const ClipboardItem& item, qreal scale);
    void copyDimensions(const ClipboardItem& item);
    void removeBackgroundClicked(const ClipboardItem& item);
    void generateQRCode(const ClipboardItem& item);

    static QString noQrCodeMessage() { return QStringLiteral("No QR code found in image"); }
    static QString unreadableImageMessage() { return QStringLiteral("Couldn't read this image"); }

    // The entries of each kind of tool, kept apart.
    TextToolActions* textTools() const { return m_textTools.get(); }
    LinkActions& links() const { return *m_links; }
    FileActions& files() const { return *m_files; }
    NotesAndRemindersActions& notesAndReminders() const { return *m_notesAndReminders; }

private:
    Services m_services;
    std::unique_ptr<TextToolActions> m_textTools; // none without a place for results
    std::unique_ptr<LinkActions> m_links;
    std::unique_ptr<FileActions> m_files;
    std::unique_ptr<NotesAndRemindersActions> m_notesAndReminders;
};

} // namespace quorvane

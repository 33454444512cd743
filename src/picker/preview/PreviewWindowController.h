#pragma once

#include "picker/preview/ToolTempFiles.h"
#include "picker/preview/PreviewContent.h"
#include "store/ClipboardItem.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QWindow;

namespace quorvane {

class ApplicationOpener;
class FrontApplication;
class KeyboardOwner;
class PreviewWindow;

// A board item as the preview reads it.
struct BoardPreviewItem {
    QUuid id;
    QString content;                      // a text item's text
    std::optional<QString> assetFilename; // the item's file in the board's asset folder
    std::optional<QString> customLabel;
    QString label; // the item's own name: a file's name without its extension
};

// Shows one history or board item in the preview window. The window shows
// files only, so a picture or a text is first written to a fresh folder of
// its own in the private temporary folder; that folder goes when the next
// preview starts or the preview closes.
//
// While it shows a history item over the picker, the window stays above the
// picker (it is the picker's transient window), so clicks on the picker do
// not bury it; when it closes while the picker stays, the picker takes the
// keyboard back, which the window manager would otherwise hand to whichever
// program had it last. Main thread.
class PreviewWindowController : public QObject {
    Q_OBJECT
public:
    struct Services {
        ToolTempFiles temp;
        ApplicationOpener* opener = nullptr; // the file card's "Open"; none: no button
        // The picker's window while it is on screen and not on its way out.
        std::function<QWindow*()> pickerWindow;
        // Away from the picker (a board item), the preview opens on the
        // screen of the window the user works in; none: the pointer's.
        FrontApplication* frontApplication = nullptr;
        // Takes the keyboard for the preview and gives it back to what had
        // it when the preview closes, however it closes (required).
        KeyboardOwner* keyboard = nullptr;
    };

    explicit PreviewWindowController(Services services, QObject* parent = nullptr);
    ~PreviewWindowController() override;

    // Closes the preview when it shows this very item; shows it otherwise.
    void toggle(const ClipboardItem& item);
    void show(const ClipboardItem& item);
    // A board item: its asset file in `assetFolder` (the open board's), or
    // its text.
    void show(const BoardPreviewItem& item, const QString& assetFolder);
    // Closes the window and removes the temporary files.
    void dismiss();

    bool isShowing() const { return m_isShowing; }
    std::optional<QString> previewPath() const { return m_previewPath; }
    std::optional<QString> tempFilePath() const { return m_tempFilePath; }
    std::optional<QString> tempDirPath() const { return m_tempDirPath; }
    std::optional<QUuid> currentItemId() const { return m_currentItemId; }
    // The window, once a preview was shown.
    PreviewWindow* window() const;

Q_SIGNALS:
    // A preview came up, or went.
    void showingChanged(bool showing);

private:
    void cleanupTemp();
    std::optional<QString> writeTempPreview(const QString& name, const QByteArray& data);
    // A fresh folder for the preview's file; logged when there is none.
    std::optional<QString> makePreviewFolder();
    // The file of a text preview; a long text's is written on a worker.
    std::optional<QString> writeTempText(const QString& name, const QString& text);
    static constexpr qsizetype writeAtOnceLimit = 256 * 1024;
    // Shows the window for m_previewPath; a preview that yields no file
    // closes the window instead, which could still show a file just removed.
    // The window is titled `title`; `shownName` stands in for the file's
    // own name where it is shown.
    void present(std::optional<PreviewContent> content, const QString& title, bool overPicker,
                 const std::optional<QString>& shownName = {});
    PreviewWindow& ensureWindow();
    void setShowing(bool showing);

    Services m_services;
    std::optional<QString> m_previewPath;
    std::optional<QString> m_tempFilePath;
    std::optional<QString> m_tempDirPath;
    std::optional<QUuid> m_currentItemId;
    bool m_isShowing = false;
    QPointer<PreviewWindow> m_window;
};

} // namespace quorvane

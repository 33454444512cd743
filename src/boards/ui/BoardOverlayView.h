#pragma once

#include "boards/BoardDropRouter.h"
#include "boards/BoardPanelState.h"
#include "boards/panel/BoardFileImportPrompt.h"
#include "boards/panel/BoardTextFilePrompt.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace quorvane {

class BoardAssetThumbnail;
class AddTextDialog;
class BoardEmptyState;
struct Board;
class BoardEditItemDialog;
class BoardDragMode;
class BoardDragRail;
class BoardItemListView;
class BoardLabelEditor;
class BoardOpenDialog;
class BoardSaveFlow;
class BoardSaveLayer;
class BoardStoreSaveLibrary;
class BoardPanelHeader;
class BoardStore;
class ClipboardManager;
class MoveOrCopyChoiceDialog;
class MultiSelectBar;
class BoardAddProgress;
class BoardCopyProgress;
class UserDefaults;
class WindowResizeHandle;

// The content of the board panel: the header, the item list (or, for an
// open board without items, the empty state) with the selection bar under
// it, a drop target for files, one confirmation at a time over it, and the
// eight resize handles on its edges and corners. Built anew each time the
// panel is shown, so its state starts fresh.
class BoardOverlayView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        BoardSession* session = nullptr;   // required
        BoardStore* library = nullptr;
        ClipboardManager* store = nullptr; // the appearance setting
        UserDefaults* defaults = nullptr;  // required: the tip's setting
        BoardAssetThumbnail* thumbnails = nullptr; // required: the pictures of file items
        std::function<void()> onCloseMode; // closes the panel and ends the hotkeys
        std::function<void()> resizeToFitItems;
        std::function<void(const QString&)> showToast;
        // A refusal or failure, told with the warning sign.
        std::function<void(const QString&)> showProblem;
        // How a file to add is picked and a large one confirmed; a file
        // dialog and a question box when empty.
        BoardFileImportPrompt::Services fileImport;
        // How text files are chosen and how one that cannot be read is told;
        // a file dialog and a warning when empty.
        BoardTextFilePrompt::Services textFiles;
        // Shows an item's preview window; without it the rows offer none.
        std::function<void(const BoardItem&)> showPreview;
        // Lets the user choose a board archive and imports it, calling back
        // with the board once it is in the library; nothing is imported
        // without it.
        std::function<void(std::function<void(const Board&)>)> importBoard;
        // The keyboard's modifiers while items are dragged; the real
        // keyboard when empty.
        std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    };

    explicit BoardOverlayView(const Services& services, QWidget* parent = nullptr);
    ~BoardOverlayView() override;

    BoardPanelState& state() { return m_state; }
    BoardPanelHeader* header() const { return m_header; }
    BoardItemListView* itemList() const { return m_list; }
    MultiSelectBar* selectionBar() const { return m_bar; }
    BoardEmptyState* emptyState() const { return m_empty; }
    BoardSaveFlow& saveFlow() const { return *m_saveFlow; }
    BoardSaveLayer* saveLayer() const { return m_saveLayer; }
    BoardOpenDialog* openDialog() const { return m_openDialog; }
    AddTextDialog* addTextDialog() const { return m_addText; }
    BoardLabelEditor* labelEditor() const { return m_labelEditor; }
    BoardEditItemDialog* editItemDialog() const { return m_editItem; }
    BoardDragMode& dragMode() const { return *m_dragMode; }
    BoardDragRail* dragRail() const { return m_rail; }
    MoveOrCopyChoiceDialog* moveOrCopyDialog() const { return m_moveChoice; }
    QList<WindowResizeHandle*> resizeHandles() const { return m_handles; }
    // The copies of large files under way; none without a library.
    BoardCopyProgress* copyProgress() const { return m_copyProgress; }
    BoardAddProgress* addProgress() const { return m_addProgress; }

    // The user's close: at once when nothing would be lost, else after a
    // confirmation.
    void attemptClose();
    void attemptOpen();
    void presentSave();
    void cycleAppearance();
    void presentAddText();
    // "Add Image/File" and a click on the drop zone: a file picked from
    // disk goes the way of a dropped one; a cancel does nothing.
    void presentAddFilePicker();
    // One URL of a drop, as dropped.
    void handleDroppedUrl(const QUrl& url);
    void showProblem(const QString& text);

    // The stored appearance after the next click: system, light, dark, system.
    static QString nextAppearance(const QString& current);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Escape that no field or dialog of the panel took (on a row, a button
    // or the empty search) closes the panel as its close button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshBody();
    void refreshAppearance();
    void layOverlays();
    void refreshSaveLayerTurn();
    QString appearanceRaw() const;

    Services m_services;
    BoardPanelState m_state;
    BoardPanelHeader* m_header;
    QWidget* m_separator;
    BoardItemListView* m_list;
    BoardEmptyState* m_empty;
    MultiSelectBar* m_bar;
    BoardCopyProgress* m_copyProgress = nullptr;
    BoardAddProgress* m_addProgress = nullptr;
    QWidget* m_dropHighlight;
    std::unique_ptr<BoardStoreSaveLibrary> m_saveLibrary;
    BoardSaveFlow* m_saveFlow = nullptr;
    BoardSaveLayer* m_saveLayer = nullptr;
    // A question of the save flow waits behind a dialog that comes first.
    bool m_saveLayerWaiting = false;
    BoardOpenDialog* m_openDialog = nullptr;
    AddTextDialog* m_addText;
    BoardLabelEditor* m_labelEditor = nullptr;
    BoardEditItemDialog* m_editItem = nullptr;
    BoardDragMode* m_dragMode = nullptr;
    BoardDragRail* m_rail = nullptr;
    MoveOrCopyChoiceDialog* m_moveChoice = nullptr;
    QList<WindowResizeHandle*> m_handles;
    int m_lastItemCount = -1;
};

} // namespace quorvane

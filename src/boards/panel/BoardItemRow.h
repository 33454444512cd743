#pragma once

#include "boards/BoardItem.h"

#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDrag;
class QMimeData;
class QMenu;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

namespace quorvane {

class ActionButtonView;
class BoardAssetThumbnail;
class BoardExpandButton;
class BoardInlineEditor;
class BoardRowDragHandle;
class BoardSession;
class LineClampedLabel;

// One item of the open board in the board panel's list: the key that
// pastes it, its user label, its content (a text preview that expands and
// is edited in place, or the thumbnail, name and kind of a file), and
// small buttons while the pointer is over it.
//
// A click pastes the item into the front program (Ctrl+click, or any click
// while rows are selected, asks to toggle its selection instead); the row
// flashes when the board reports that it pasted this row's item. The row
// drags out as the item's text or file and reorders the board when dropped
// on another row. It acts on the board through the session (paste,
// duplicate, remove, move, labels) and tells the list everything else by
// signals; the list rebuilds the rows when the items change.
class BoardItemRow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        BoardSession* session = nullptr;          // required: the open board
        BoardAssetThumbnail* thumbnails = nullptr; // required: the pictures of file items
        // Shows the item's preview window; without it the row offers none.
        std::function<void(const BoardItem&)> showPreview;
    };
    // Runs a drag and says how it ended; QDrag::exec() unless a test says
    // otherwise.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions actions)>;

    // `index` is the item's position in the whole board (also while a
    // search hides other rows).
    BoardItemRow(const BoardItem& item, int index, Services services, QWidget* parent = nullptr);
    ~BoardItemRow() override;

    const BoardItem& item() const { return m_item; }
    int index() const { return m_index; }
    // The item stands at `index` now (rows before it came or went), with
    // the key of that place.
    void setIndex(int index);

    // --- State the list hands down ----------------------------------------
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // At least one row of the panel is selected: clicks toggle selection.
    void setMultiSelectMode(bool on);
    bool isMultiSelectMode() const { return m_multiSelectMode; }
    // The panel's selection, which a drag of this row may carry.
    void setSelectedItemIDs(const QSet<QUuid>& ids) { m_selectedIDs = ids; }
    // The board's last pasted row; a change to this row's index flashes it
    // (unless `flash` is false: a row made after the paste only learns it).
    void setLastPastedIndex(std::optional<int> index, bool flash = true);
    // Drops an in-place edit without saving it (the list asks all rows).
    void cancelInlineEdit();

    // --- What the row shows (for the list, tests and screen readers) ------
    bool isHovered() const { return m_hovered; }
    bool isDropTarget() const { return m_dropTarget; }
    bool isExpanded() const { return m_expanded; }
    bool isInlineEditing() const { return m_inlineEditing; }
    // A drag of this row runs.
    bool isDragging() const { return m_dragging; }
    // The in-place editor while editing, else none.
    BoardInlineEditor* inlineEditor() const { return m_editor; }
    qreal flashOpacity() const { return m_flashOpacity; }
    // None for rows past the 36th.
    std::optional<QChar> hotkeyKey() const;
    bool offersExpand() const;
    // The text preview's shown text, for text items.
    QString previewText() const;
    // The tooltips of the hover buttons, in order (a separator as "").
    QStringList hoverButtonHelp() const;
    // The context menu as it would open now (caller owns it).
    QMenu* createContextMenu();
    // The drag data this row gives; `handleOnly` for a drag from its grip.
    std::unique_ptr<QMimeData> dragData(bool handleOnly) const;

    void startInlineEdit();
    void commitInlineEdit();
    // What a plain click on the row does: the item is pasted.
    void paste() { pasteNow(); }
    // The context menu, opened at the row: the keyboard's and screen
    // readers' way to it (the Menu key or Shift+F10 on a focused row).
    void showContextMenuAtRow();
    void setExpanded(bool expanded);

    // Tests run drags through this instead of a real drag.
    static void setDragRunner(DragRunner runner);

Q_SIGNALS:
    // The item was handed to the board to paste.
    void pasted(int index);
    void editRequested();
    void toggleSelectRequested();
    // A drag of the row's item begins (before its data is made).
    void dragStarted();
    // The in-place editor saved a new, trimmed, non-empty text.
    void inlineEditCommitted(const QString& text);
    void labelEditorRequested(const QUuid& itemId, const QString& existing);
    // Move Up (-1) or Move Down (1) from the row's menu.
    void moveRequested(int step);
    // The in-place editor needs the keyboard (true), to be given to it, or
    // is done with it.
    void keyboardWanted(bool wanted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The badge of the key that pastes the item where it stands now.
    void showKey();
    BoardSession& session() const;
    QWidget* buildContent();
    QWidget* buildAssetContent();
    void rebuildTextContent();
    QWidget* buildHoverBar();
    void setHovered(bool hovered);
    void setDropTarget(bool target);
    void triggerFlash();
    void handleClick(const QPoint& pos, Qt::KeyboardModifiers modifiers);
    void pasteNow();
    // Takes the item off the board, and tells a screen reader so.
    void removeItem();
    bool inTextPreview(const QPoint& pos) const;
    void runDrag(bool handleOnly);
    void endInlineEdit();
    std::optional<int> acceptedSource(const QDropEvent* event) const;

    BoardItem m_item;
    int m_index;
    QWidget* m_keyColumn = nullptr; // holds the key's badge, if any

    Services m_services;
    QSet<QUuid> m_selectedIDs;
    std::optional<int> m_lastPastedIndex;

    bool m_selected = false;
    bool m_multiSelectMode = false;
    bool m_hovered = false;
    bool m_dropTarget = false;
    bool m_expanded = false;
    bool m_inlineEditing = false;
    bool m_shouldCommitOnBlur = true;
    qreal m_flashOpacity = 0;

    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPos;

    BoardRowDragHandle* m_handle = nullptr;
    QVBoxLayout* m_textBox = nullptr;
    QWidget* m_textContent = nullptr;
    LineClampedLabel* m_preview = nullptr;
    BoardInlineEditor* m_editor = nullptr;
    BoardExpandButton* m_expand = nullptr;
    QWidget* m_hoverBar = nullptr;
    QVariantAnimation* m_flash = nullptr;
    QTimer* m_pendingPaste = nullptr;
};

} // namespace quorvane

#pragma once

#include "boards/Board.h"
#include "boards/ui/InPlaceRename.h"

#include <QPoint>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QMenu;
class QVBoxLayout;

namespace quorvane {

class ActivitySpinner;
class BoardItemLines;
class BoardRowButton;
class BoardsTabModel;
class ElidedLabel;

// One board in the picker's Boards tab: its icon in the board's colour,
// its name with a pin mark, a summary of its items (or a translation at
// work) and, expanded, the items themselves. A click opens the board; the
// hover buttons pin, rename in place and delete it; the context menu also
// duplicates, translates, recolours and exports it. Dragging one row onto
// another reorders the boards (the tab runs the drag, see BoardsTabView).
class BoardRowView : public QWidget {
    Q_OBJECT
public:
    BoardRowView(BoardsTabModel& model, const Board& board, QWidget* dragSource, QWidget* parent = nullptr);

    const Board& board() const { return m_board; }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool isHovering() const { return m_hovering; }
    bool isDropTarget() const { return m_dropTarget; }
    bool isRenaming() const { return m_rename.isRenaming(); }
    // The keyboard's row.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // The buttons the row shows now, left to right, as the keyboard moves
    // along them.
    QList<QAbstractButton*> keyboardButtons() const;

    // Opens the name field on the board's name, focused on the next turn.
    void startRename();
    QLineEdit* renameField() const { return m_renameField; }
    // Closes the name field, handing a changed name to the tab.
    void commitRename();

    // The context menu as it would open now.
    std::unique_ptr<QMenu> buildMenu();
    // What a click on the row does: the board opens.
    void open();
    // The context menu, opened at the row: a screen reader's way to it.
    void showMenuAtRow();

    // The header's buttons, for tests and screen readers.
    BoardRowButton* pinButton() const { return m_pin; }
    BoardRowButton* renameButton() const { return m_renameButton; }
    BoardRowButton* deleteButton() const { return m_delete; }
    BoardRowButton* expandButton() const { return m_expand; }
    QWidget* header() const { return m_header; }
    // The board's items, once they were first shown.
    BoardItemLines* itemList() const { return m_items; }

Q_SIGNALS:
    // The pointer moved far enough with the button down over the row.
    void dragStarted(const quorvane::Board& board, const QPoint& hotSpot);
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildHeader();
    void setHovering(bool hovering);
    void showHoverButtons();
    bool fromOwnList(const QDropEvent* event) const;
    QColor boardColor() const;

    BoardsTabModel& m_model;
    Board m_board;
    QWidget* m_dragSource;
    QWidget* m_header = nullptr;
    QWidget* m_nameLine = nullptr;
    QLineEdit* m_renameField = nullptr;
    BoardRowButton* m_pin = nullptr;
    BoardRowButton* m_renameButton = nullptr;
    BoardRowButton* m_delete = nullptr;
    BoardRowButton* m_expand = nullptr;
    BoardItemLines* m_items = nullptr;
    InPlaceRename m_rename;
    bool m_expanded = false;
    bool m_hovering = false;
    bool m_dropTarget = false;
    bool m_highlighted = false;
    std::optional<QPoint> m_pressPos;
};

} // namespace quorvane

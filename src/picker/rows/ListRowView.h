#pragma once

#include "picker/rows/PickerRowButtons.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace quorvane {

class PickerNavState;
class RowButtonBar;

// What the quick-pin and snippet rows share: the rounded row that lights up
// while it is hovered or carries the keyboard highlight, the hover bar of
// buttons at its end, the single click that chooses the row, and the two
// writes to the picker's navigation state on hover (the hovered row;
// hovering ends keyboard navigation). Everything else leaves the row as a
// signal.
class ListRowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cornerRadius = 10;
    static constexpr int horizontalPadding = 14;
    static constexpr int verticalPadding = 9;
    static constexpr int spacing = 10;
    // The hover bar's height: its 28-pixel buttons and 4 above and below.
    static constexpr int barHeight = 36;

    ~ListRowView() override;

    // The identifier written as the hovered row.
    virtual QUuid rowId() const = 0;

    // The picker's shared navigation state, written on hover; optional.
    void setNavState(PickerNavState* navState);

    bool isHovered() const { return m_hovered; }
    // The pointer's presence, for a host that tracks the pointer itself.
    void setHovered(bool hovered);
    bool isKeyboardHighlighted() const { return m_keyboardHighlighted; }
    void setKeyboardHighlighted(bool highlighted);
    bool isLit() const { return m_hovered || m_keyboardHighlighted; }

    // The hover bar while it is shown, else null.
    RowButtonBar* hoverBar() const;
    // The button of the shown bar at `pos`, in the row's coordinates.
    std::optional<RowButton> buttonAt(const QPoint& pos) const;

Q_SIGNALS:
    void selectRequested();
    void buttonTriggered(quorvane::RowButton button);
    void hoveredChanged(bool hovered);

protected:
    explicit ListRowView(QWidget* parent = nullptr);

    // Whether the bar shows in the row's present state.
    virtual bool showsBar() const = 0;
    // The row's state changed: shown parts follow.
    virtual void updateLook();
    // Builds the bar again (its buttons or colours changed); the subclass
    // lays the new bar out where `barSlot()` puts it.
    void setBar(RowButtonBar* bar);
    RowButtonBar* bar() const { return m_bar; }
    QHBoxLayout* rowLayout() const { return m_layout; }

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<PickerNavState> m_navState;
    QHBoxLayout* m_layout;
    RowButtonBar* m_bar = nullptr;
    bool m_hovered = false;
    bool m_keyboardHighlighted = false;
    bool m_pressed = false;
};

} // namespace quorvane

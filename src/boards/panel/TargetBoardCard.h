#pragma once

#include "boards/Board.h"

#include <QColor>
#include <QWidget>
#include <functional>

namespace quorvane {

// The colour a board is drawn in: its accent colour, else the app's accent.
QColor boardTint(const Board& board);

// The board's symbol on a rounded tile of its colour, at the size given.
void paintBoardTile(QPainter& painter, const QRectF& tile, const QColor& tint, qreal radius, int symbolSize,
                    qreal devicePixelRatio);

// One card of the drag rail: a saved board (its tile, name and item count)
// that takes a drop of the panel's dragged items. It lights up while a
// drag hovers over it, with a badge that says whether the drop moves the
// items (an arrow) or copies them (a plus).
class TargetBoardCard : public QWidget {
    Q_OBJECT
public:
    // Called with the modifiers the drop saw; true when the drop was taken.
    using DropHandler = std::function<bool(const Board& board, Qt::KeyboardModifiers modifiers)>;

    TargetBoardCard(const Board& board, bool copyHeld, DropHandler onDrop, QWidget* parent = nullptr);

    const Board& board() const { return m_board; }
    bool isTargeted() const { return m_targeted; }
    bool isCopyHeld() const { return m_copyHeld; }
    void setCopyHeld(bool held);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setTargeted(bool targeted);

    Board m_board;
    bool m_copyHeld;
    DropHandler m_onDrop;
    bool m_targeted = false;
};

} // namespace quorvane

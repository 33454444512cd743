#pragma once

#include "boards/Board.h"
#include "boards/panel/TargetBoardCard.h"

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quorvane {

class BoardDragMode;

// The rail of board cards at the panel's trailing edge while items are
// dragged: a banner that says what a drop does ("Move to…", or "Copy to…"
// while a copy key is held), the hint about the copy keys, and one card per
// other saved board, or a line saying to save another board first. It
// follows the drag mode: shown while it drags, its look switching with the
// copy keys, its cards following the library.
class BoardDragRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int railWidth = 220;
    static constexpr int edgeInset = 18;
    static constexpr int verticalInset = 56;

    BoardDragRail(BoardDragMode& mode, QWidget* parent);

    // Where the rail lies in a panel content of this size.
    static QRect placement(const QSize& panel);

    QList<TargetBoardCard*> cards() const { return m_cards; }
    QLabel* emptyLabel() const { return m_empty; }
    QString bannerText() const;
    bool isHintShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuildCards();
    void refreshLook();
    void follow(bool dragging);

    BoardDragMode& m_mode;
    QWidget* m_banner;
    QLabel* m_hint;
    QLabel* m_empty;
    QVBoxLayout* m_cardColumn;
    QList<TargetBoardCard*> m_cards;
};

} // namespace quorvane

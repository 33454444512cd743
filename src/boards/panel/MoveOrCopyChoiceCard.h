#pragma once

#include "boards/BoardMoveRules.h"
#include "boards/panel/PanelDialogLayer.h"

#include <QAbstractButton>
#include <QPoint>
#include <QWidget>

class QLabel;

namespace quorvane {

class BoardDragMode;
class BoardPanelState;
class PanelSymbolButton;

// One of the question's two buttons: a symbol and a word on a rounded
// rectangle, the accent one for Move.
class ChoiceButton : public QAbstractButton {
    Q_OBJECT
public:
    ChoiceButton(const QString& symbol, const QString& text, bool prominent, const QString& toolTip,
                 QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    bool m_prominent;
};

// The card that asks, after a drop on a board card made without a copy
// key, whether the items move to that board or are copied there: the
// board's tile, "Move to “Work”?" (or "Move 3 items to “Work”?") over the
// single item's name, Copy and Move (the default), a close button that
// cancels, and the hint that a copy key skips the question. Dragging its
// header moves it about, so the board under it stays visible.
class MoveOrCopyChoiceCard : public QWidget {
    Q_OBJECT
public:
    MoveOrCopyChoiceCard(const BoardOverlayMoveChoiceContext& pending, QWidget* parent = nullptr);

    static constexpr int cardWidth = 380;

    const BoardOverlayMoveChoiceContext& pending() const { return m_pending; }
    QString headerTitle() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    ChoiceButton* moveButton() const { return m_move; }
    ChoiceButton* copyButton() const { return m_copy; }
    PanelSymbolButton* closeButton() const { return m_close; }
    QWidget* handle() const { return m_handle; }
    // How far the user has moved the card.
    QPoint dragOffset() const { return m_offset; }

Q_SIGNALS:
    void moveChosen();
    void copyChosen();
    void cancelled();
    // The header was dragged: the card should sit this far from its place.
    void offsetChanged(const QPoint& offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BoardOverlayMoveChoiceContext m_pending;
    QWidget* m_handle;
    QLabel* m_title;
    QLabel* m_subtitle;
    PanelSymbolButton* m_close;
    ChoiceButton* m_copy;
    ChoiceButton* m_move;
    QPoint m_offset;
    std::optional<QPoint> m_pressGlobal; // while the header is dragged
    QPoint m_offsetAtPress;
};

// The question over the panel: a dimmed backdrop (a click on it cancels,
// its top band still moves the panel) with the card at the trailing side.
// Shown while the drag mode has a drop waiting for its answer and no
// dialog before it in the panel's order is up; each new drop gets a new
// card in its place. While it shows the panel holds the keyboard, so
// Return moves and Escape cancels; it is given back when the question ends.
class MoveOrCopyChoiceDialog : public PanelDialogLayer {
    Q_OBJECT
public:
    MoveOrCopyChoiceDialog(BoardDragMode& mode, BoardPanelState& state, QWidget* parent);

    MoveOrCopyChoiceCard* card() const { return m_card; }
    bool isShown() const { return m_shown; }
    // Where the card lies in a backdrop of this size, before the user moves it.
    static QRect cardPlacement(const QSize& backdrop, const QSize& card);

protected:
    void placeCard() override;
    void backdropPressed(QMouseEvent* event) override;
    void escapePressed() override;
    void paintBackdrop(QPainter& painter) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    BoardDragMode& m_mode;
    BoardPanelState& m_state;
    MoveOrCopyChoiceCard* m_card = nullptr;
    // Shown as the panel's dialog; false as soon as it starts to leave.
    bool m_shown = false;
};

} // namespace quorvane

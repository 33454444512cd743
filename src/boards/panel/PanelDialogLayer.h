#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QPainter;

namespace quorvane {

// The shell every dialog over the board panel shares: a layer that covers
// the panel (and follows its size) with a dimmed backdrop, whose top band
// still moves the panel, which keeps presses on the backdrop (and a screen
// reader) from the rows beneath, and which asks the panel for the keyboard
// while its card shows.
// A dialog says where its card lies and what a press on the backdrop and
// Escape do.
class PanelDialogLayer : public QWidget {
    Q_OBJECT
public:
    // The band at the top that moves the panel.
    QWidget* dragStrip() const { return m_dragStrip; }

protected:
    explicit PanelDialogLayer(QWidget* parent);

    // Lays the card out in the layer as it is now; called on every resize.
    virtual void placeCard() {}
    // A press on the backdrop: presses on the card stay with the card, and
    // the top band moves the panel. The press never reaches the panel.
    virtual void backdropPressed(QMouseEvent* event);
    // Escape, wherever in the layer the keyboard is.
    virtual void escapePressed() {}
    // The dimmed backdrop; a dialog may draw its card's shadow on it.
    virtual void paintBackdrop(QPainter& painter);

    // Covers the parent, the board panel's content.
    void coverParent();
    // Asks the panel for the keyboard for `target` on the next turn, once it
    // can take the focus, unless `stillShown` says the dialog went
    // meanwhile; then runs `then`. Without a panel the target takes the
    // focus itself.
    void takeKeyboardNextTurn(QWidget* target, std::function<bool()> stillShown, std::function<void()> then = {});
    // Gives back what the card took, off the card's controls first
    // (moveKeyboardOffCard): the panel keeps the keyboard when it held it
    // before the card came, else it goes back to what had it before.
    void giveKeyboardBack();
    // A card on its way out keeps none of its controls with the keyboard:
    // it goes back to the control of the panel that had it when the card
    // came (else to the panel itself). Never cleared off them: Qt tells a
    // screen reader that a control whose focus is cleared has it again,
    // and a reader would name a control that is gone.
    void moveKeyboardOffCard();
    // Brings the layer to `wanted`. Hidden, it fades out, and gives the
    // keyboard back when `keyboardBack` says its own closing left no dialog
    // after it (one that shows now takes the keyboard over). Shown, it
    // covers the panel, places its card, fades in over `fadeInMs` and asks
    // for the keyboard for `focus` on the next turn, then runs `focused`.
    // A layer already as wanted is only raised when shown.
    void showAsWanted(bool wanted, int fadeInMs, bool keyboardBack, QWidget* focus,
                      std::function<void()> focused = {});
    // Records `wanted`; true when that changes whether the layer shows, so
    // the caller fades it in or out. A layer that stays shown is raised.
    bool switchShown(bool wanted);
    bool isShownAsWanted() const { return m_shown; }

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab go round the controls of the card only: the rows
    // beneath the backdrop are out of reach while a dialog shows.
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* m_dragStrip;
    bool m_shown = false;
    // The panel's control with the keyboard when the card came.
    QPointer<QWidget> m_keyboardBefore;
};

} // namespace quorvane

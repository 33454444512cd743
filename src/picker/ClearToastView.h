#pragma once

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

namespace quorvane {

class ClearToast;
class DialogButton;

// The notice after a bulk clear, centred at the top of the list (below the
// header, so that the tabs and the search field stay in reach), as wide as
// its content: a trash symbol, the message and, while the cleared items can
// still come back, Undo. It slides down from the top edge as it comes and
// back up as it goes. The owner tells it where the list begins.
class ClearToastView : public QWidget {
    Q_OBJECT
public:
    static constexpr int topMargin = 14; // below the top of the list

    explicit ClearToastView(ClearToast& toast, QWidget* parent);

    void setSlideMs(int ms) { m_slideMs = ms; }
    QString message() const { return m_message; }
    DialogButton* undoButton() const { return m_undo; }
    // Where it sits in its parent while shown.
    void place();
    // The top of the list in the parent: the notice rests below it.
    void setAnchorTop(int y);

    QSize sizeHint() const override;

Q_SIGNALS:
    void undoClicked();
    // It went while its Undo had the keyboard.
    void keyboardLeft();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void slide(bool in);

    ClearToast& m_toast;
    QString m_message;
    DialogButton* m_undo;
    int m_slideMs = 150;
    int restingTop() const { return m_anchorTop + topMargin; }

    bool m_shown = false;
    int m_anchorTop = 0;
    QPointer<QPropertyAnimation> m_animation;
};

} // namespace quorvane

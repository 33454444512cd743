#pragma once

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

namespace quorvane {

class ClearToast;
class DialogButton;

// The notice after a bulk clear, at the top of the picker, centred, as
// wide as its content: a trash symbol, the message and, while the cleared
// items can still come back, Undo. It slides down from the top edge as it
// comes and back up as it goes. The owner keeps it at the top of the panel.
class ClearToastView : public QWidget {
    Q_OBJECT
public:
    static constexpr int topMargin = 14;

    explicit ClearToastView(ClearToast& toast, QWidget* parent);

    void setSlideMs(int ms) { m_slideMs = ms; }
    QString message() const { return m_message; }
    DialogButton* undoButton() const { return m_undo; }
    // Where it sits in its parent while shown.
    void place();

    QSize sizeHint() const override;

Q_SIGNALS:
    void undoClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void slide(bool in);

    ClearToast& m_toast;
    QString m_message;
    DialogButton* m_undo;
    int m_slideMs = 150;
    bool m_shown = false;
    QPointer<QPropertyAnimation> m_animation;
};

} // namespace quorvane

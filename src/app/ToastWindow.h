#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPropertyAnimation;

namespace quorvane {

class ToastView;

// The floating panel of one toast: above ordinary windows, never activated,
// never given the keyboard, and blind to the mouse so clicks land on what
// lies beneath. With a compositor the card floats on a transparent window
// with a soft shadow; without one, transparency would show as black, so the
// window is cut to the card's shape instead.
class ToastWindow : public QWidget {
    Q_OBJECT
public:
    ToastWindow(const QString& message, bool composited);

    ToastView* view() const { return m_view; }
    // Where the card sits inside the window, around it the shadow's room.
    QRect cardGeometry() const;

    // Puts the card in the top-right corner of `available`, `margin` from
    // its edges.
    void placeCard(const QRect& available, int margin);

    // Animates the window's opacity; a fade already running stops where it
    // is. `done` runs when the fade reaches its end.
    void fadeTo(qreal opacity, int durationMs, const QEasingCurve& curve, std::function<void()> done = {});

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QMargins shadowRoom() const;

    bool m_composited;
    ToastView* m_view;
    QPointer<QPropertyAnimation> m_fade;
};

} // namespace quorvane

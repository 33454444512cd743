#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QPropertyAnimation;

namespace quorvane {

class PanelShadow;

// A frameless window above ordinary ones that holds one card and never
// takes the keyboard from the window in front: showing it does not
// activate it, and the window manager is told not to focus it. With a
// compositor the card floats on a transparent window with a soft shadow;
// without one, transparency would show as black, so the window is cut to
// the card's rounded shape instead.
class FloatingCardWindow : public QWidget {
    Q_OBJECT
public:
    // `flags` add to the frameless, stay-on-top, never-focused ones; the
    // window takes ownership of `card`.
    FloatingCardWindow(QWidget* card, bool composited, Qt::WindowFlags flags);
    ~FloatingCardWindow() override;

    QWidget* card() const { return m_card; }
    bool isComposited() const { return m_composited; }
    // Where the card sits inside the window, around it the shadow's room.
    QRect cardGeometry() const;

    // Fixes the card's size; the window grows or shrinks around it.
    void setCardSize(const QSize& size);
    // Puts the card in the top-right corner of `available`, `rightMargin`
    // from its right edge and `topMargin` below its top.
    void placeCard(const QRect& available, int rightMargin, int topMargin);

    // Animates the window's opacity; a fade already running stops where it
    // is, and its `done` never runs. `done` runs when the fade reaches its
    // end, at once when there is no time to fade.
    void fadeTo(qreal opacity, int durationMs, const QEasingCurve& curve, std::function<void()> done = {});
    bool isFading() const { return !m_fade.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QMargins shadowRoom() const;

    bool m_composited;
    QWidget* m_card;
    std::unique_ptr<PanelShadow> m_shadow; // with a compositor only
    QPointer<QPropertyAnimation> m_fade;
};

} // namespace quorvane

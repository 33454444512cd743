#pragma once

#include "ui/PanelShadow.h"

#include <QPointer>
#include <QPushButton>

class QPropertyAnimation;

namespace quorvane {

// The onboarding window's full-width button: white text on an accent pill
// with a soft shadow below. Pressed, it shrinks by 1.5 % and dims a little
// (always animated, it is the answer to the click); the pointer turns into
// a hand over it. The practice step's button starts "waiting" (a grey pill,
// faded text, no shadow) and turns into the accent one when the hold
// has been shown.
class PrimaryButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(qreal pressProgress READ pressProgress WRITE setPressProgress)
    Q_PROPERTY(qreal readiness READ readiness WRITE setReadiness)
public:
    explicit PrimaryButton(const QString& title, int pillHeight = 46, QWidget* parent = nullptr);

    qreal pressProgress() const { return m_press; }
    void setPressProgress(qreal progress);
    // 0: the waiting look; 1: the accent look (the default).
    qreal readiness() const { return m_readiness; }
    void setReadiness(qreal readiness);

    // Where the pill sits inside the widget; around it the shadow's room.
    QRect pillRect() const;
    QMargins shadowRoom() const { return m_shadow.room(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr qreal pressedScale = 0.985;
    static constexpr qreal pressedOpacity = 0.94;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animatePress(bool down);

    int m_pillHeight;
    qreal m_press = 0;
    qreal m_readiness = 1;
    PanelShadow m_shadow;
    QPointer<QPropertyAnimation> m_pressAnimation;
};

} // namespace quorvane

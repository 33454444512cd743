/*
 * Keeps one program-wide switch for animations and passes durations through it, so that
 * fadeOpacity() either starts an animation or sets the final opacity at once.
 */
#include "ui/Motion.h"

#include <QPropertyAnimation>
#include <QWidget>

namespace quorvane::Motion {

namespace {

bool s_off = false;

} // namespace

void setAnimationsOff(bool off)
{
    s_off = off;
}

bool animationsOff()
{
    return s_off;
}

int duration(int ms)
{
    return s_off ? 0 : ms;
}

QPropertyAnimation* fadeOpacity(QWidget* window, qreal opacity, int ms, const QEasingCurve& curve,
                                std::function<void()> done)
{
    ms = duration(ms);
    // Also taken when the caller itself asks for 0 ms. `done` has already run by the time the null
    // pointer is returned.
    if (ms <= 0) {
        window->setWindowOpacity(opacity);
        if (done)
            done();
        return nullptr;
    }
    auto* fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setStartValue(window->windowOpacity());
    fade->setEndValue(opacity);
    fade->setDuration(ms);
    fade->setEasingCurve(curve);
    if (done)
        QObject::connect(fade, &QPropertyAnimation::finished, window, std::move(done));
    // The animation deletes itself once it stops, so the returned pointer must not be used after
    // that.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    return fade;
}

} // namespace quorvane::Motion

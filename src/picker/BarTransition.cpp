/*
 * Fades a widget in or out through a graphics effect whose progress is driven by one named child
 * animation. A new call first stops the animation under way; the effect stays on the widget with
 * its progress, so the next run carries on from there. At the end the effect is removed.
 */
#include "picker/BarTransition.h"

#include "ui/GrowFadeEffect.h"
#include "ui/Motion.h"
#include "ui/TimingCurves.h"

#include <QPropertyAnimation>
#include <QWidget>

namespace quorvane::BarTransition {

namespace {

const char* const kName = "quorvane-bar-transition";

void stopRunning(QWidget* widget)
{
    if (auto* running = widget->findChild<QPropertyAnimation*>(QLatin1String(kName), Qt::FindDirectChildrenOnly)) {
        // Stopping short of the end does not emit finished(), so an interrupted hide doesn't hide
        // the widget. Deleting at once, rather than waiting for DeleteWhenStopped, keeps the old
        // animation from being found by name beside the new one.
        running->stop();
        delete running;
    }
}

void animate(QWidget* widget, qreal from, qreal to, int ms, bool hideAtEnd)
{
    auto* effect = qobject_cast<GrowFadeEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new GrowFadeEffect(widget);
        effect->setProgress(from);
        widget->setGraphicsEffect(effect);
    }
    // Coming in it grows as it fades in; leaving, it only fades.
    effect->setGrows(!hideAtEnd);
    auto* animation = new QPropertyAnimation(effect, "progress", widget);
    animation->setObjectName(QLatin1String(kName));
    animation->setDuration(ms);
    // With an effect already in place `from` goes unused: hiding a bar that has faded in to 0.4
    // starts at 0.4, not at 1.
    animation->setStartValue(effect->progress());
    animation->setEndValue(to);
    animation->setEasingCurve(hideAtEnd ? TimingCurves::easeIn() : TimingCurves::easeOut());
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget, hideAtEnd] {
        // An effect costs every repaint; once still, the widget paints plain.
        widget->setGraphicsEffect(nullptr);
        if (hideAtEnd)
            widget->hide();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void show(QWidget* widget, int ms)
{
    ms = Motion::duration(ms);
    stopRunning(widget);
    // Read before show() changes it. isHidden() tells of this widget's own state, so a hidden
    // parent doesn't count.
    const bool wasHidden = widget->isHidden();
    widget->show();
    if (ms <= 0 || !wasHidden) {
        if (ms <= 0)
            widget->setGraphicsEffect(nullptr);
        else if (auto* effect = qobject_cast<GrowFadeEffect*>(widget->graphicsEffect()))
            animate(widget, effect->progress(), 1.0, ms, false); // was leaving: comes back from where it is
        return;
    }
    animate(widget, 0.0, 1.0, ms, false);
}

void hide(QWidget* widget, int ms)
{
    ms = Motion::duration(ms);
    stopRunning(widget);
    if (widget->isHidden())
        return;
    if (ms <= 0) {
        widget->setGraphicsEffect(nullptr);
        widget->hide();
        return;
    }
    animate(widget, 1.0, 0.0, ms, true);
}

bool isRunning(const QWidget* widget)
{
    const auto* running = widget->findChild<QPropertyAnimation*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
    return running && running->state() == QAbstractAnimation::Running;
}

} // namespace quorvane::BarTransition

#include "picker/BarTransition.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace quorvane::BarTransition {

namespace {

const char* const kName = "quorvane-bar-transition";

void stopRunning(QWidget* widget)
{
    if (auto* running = widget->findChild<QPropertyAnimation*>(QLatin1String(kName), Qt::FindDirectChildrenOnly)) {
        running->stop();
        delete running;
    }
}

void fade(QWidget* widget, qreal from, qreal to, int ms, bool hideAtEnd)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(from);
        widget->setGraphicsEffect(effect);
    }
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setObjectName(QLatin1String(kName));
    animation->setDuration(ms);
    animation->setStartValue(effect->opacity());
    animation->setEndValue(to);
    animation->setEasingCurve(to > from ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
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
    stopRunning(widget);
    const bool wasHidden = widget->isHidden();
    widget->show();
    if (ms <= 0 || !wasHidden) {
        if (ms <= 0)
            widget->setGraphicsEffect(nullptr);
        else if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()))
            fade(widget, effect->opacity(), 1.0, ms, false); // was leaving: comes back from where it is
        return;
    }
    fade(widget, 0.0, 1.0, ms, false);
}

void hide(QWidget* widget, int ms)
{
    stopRunning(widget);
    if (widget->isHidden())
        return;
    if (ms <= 0) {
        widget->setGraphicsEffect(nullptr);
        widget->hide();
        return;
    }
    fade(widget, 1.0, 0.0, ms, true);
}

bool isRunning(const QWidget* widget)
{
    const auto* running = widget->findChild<QPropertyAnimation*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
    return running && running->state() == QAbstractAnimation::Running;
}

} // namespace quorvane::BarTransition

#include "ui/Transition.h"

#include "ui/Motion.h"
#include "ui/TimingCurves.h"
#include "ui/TransitionEffect.h"

#include <QLayout>
#include <QPropertyAnimation>
#include <QWidget>

namespace quorvane::Transition {

namespace {

const char* const kName = "quorvane-transition";
const char* const kHidesAtEnd = "quorvane-transition-hides";
const char* const kClicksPassed = "quorvane-transition-clicks-passed";

// A leaving element is still drawn but no longer there: the pointer reaches
// what lies under it, so a press right after a dialog closes is not lost.
void passClicks(QWidget* widget, bool pass)
{
    if (pass == widget->property(kClicksPassed).toBool())
        return;
    if (pass && widget->testAttribute(Qt::WA_TransparentForMouseEvents))
        return; // transparent of its own accord: left as it is
    widget->setProperty(kClicksPassed, pass);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, pass);
}

QPropertyAnimation* running(const QWidget* widget)
{
    return widget->findChild<QPropertyAnimation*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
}

void stopRunning(QWidget* widget)
{
    if (QPropertyAnimation* animation = running(widget)) {
        animation->stop();
        delete animation;
    }
}

enum class Edge { none, trailing, bottom, top };

// From the element's place to just beyond that edge of its parent, so it
// is out of sight at the start of the way in and the end of the way out.
QPointF shiftTo(const QWidget* widget, Edge edge)
{
    if (edge == Edge::none)
        return {};
    QWidget* parent = widget->parentWidget();
    if (parent && parent->layout())
        parent->layout()->activate(); // a widget just shown gets its place now
    const QRect place = widget->geometry();
    const QSize room = parent ? parent->size() : place.size();
    switch (edge) {
    case Edge::trailing:
        return widget->layoutDirection() == Qt::RightToLeft ? QPointF(-place.right() - 1, 0)
                                                            : QPointF(room.width() - place.x(), 0);
    case Edge::bottom:
        return {0, qreal(room.height() - place.y())};
    case Edge::top:
        return {0, qreal(-place.bottom() - 1)};
    case Edge::none:
        break;
    }
    return {};
}

Edge edgeOf(Entrance entrance)
{
    switch (entrance) {
    case Entrance::fromTrailing:
        return Edge::trailing;
    case Entrance::fromBottom:
        return Edge::bottom;
    case Entrance::fromTop:
        return Edge::top;
    case Entrance::grow:
    case Entrance::fade:
        break;
    }
    return Edge::none;
}

Edge edgeOf(Exit exit)
{
    switch (exit) {
    case Exit::toTrailing:
        return Edge::trailing;
    case Exit::toBottom:
        return Edge::bottom;
    case Exit::toTop:
        return Edge::top;
    case Exit::fade:
        break;
    }
    return Edge::none;
}

void animate(QWidget* widget, qreal from, qreal to, int ms, Edge edge, bool grows, bool hideAtEnd)
{
    auto* effect = qobject_cast<TransitionEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new TransitionEffect(widget);
        effect->setProgress(from);
        widget->setGraphicsEffect(effect);
    }
    effect->setGrows(grows); // a moving element never grows

    effect->setShift(shiftTo(widget, edge));
    auto* animation = new QPropertyAnimation(effect, "progress", widget);
    animation->setObjectName(QLatin1String(kName));
    animation->setProperty(kHidesAtEnd, hideAtEnd);
    animation->setDuration(ms);
    animation->setStartValue(effect->progress());
    animation->setEndValue(to);
    animation->setEasingCurve(hideAtEnd ? TimingCurves::easeIn() : TimingCurves::easeOut());
    passClicks(widget, hideAtEnd);
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget, hideAtEnd] {
        // An effect costs every repaint, and a scroll area under a standing
        // one is not redrawn reliably: once still, the widget paints plain.
        widget->setGraphicsEffect(nullptr);
        if (hideAtEnd) {
            widget->hide();
            passClicks(widget, false);
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Nothing moves where nobody sees it: a window being built, or one not on
// screen, gets its elements at once.
int durationFor(const QWidget* widget, int ms)
{
    return widget->window()->isVisible() ? Motion::duration(ms) : 0;
}

} // namespace

void show(QWidget* widget, int ms, Entrance entrance)
{
    ms = durationFor(widget, ms);
    stopRunning(widget);
    const bool grows = entrance == Entrance::grow;
    const bool wasHidden = widget->isHidden();
    passClicks(widget, false);
    widget->show();
    if (ms <= 0) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    if (wasHidden)
        animate(widget, 0.0, 1.0, ms, edgeOf(entrance), grows, false);
    else if (auto* effect = qobject_cast<TransitionEffect*>(widget->graphicsEffect()))
        animate(widget, effect->progress(), 1.0, ms, edgeOf(entrance), grows, false); // was on its way in or out
}

void hide(QWidget* widget, int ms, Exit exit)
{
    ms = durationFor(widget, ms);
    if (widget->isHidden() || isLeaving(widget))
        return;
    stopRunning(widget);
    if (ms <= 0) {
        widget->setGraphicsEffect(nullptr);
        widget->hide();
        passClicks(widget, false);
        return;
    }
    animate(widget, 1.0, 0.0, ms, edgeOf(exit), false, true);
}

void setShown(QWidget* widget, bool shown, int ms, Entrance entrance, Exit exit)
{
    if (shown)
        show(widget, ms, entrance);
    else
        hide(widget, ms, exit);
}

bool isRunning(const QWidget* widget)
{
    const QPropertyAnimation* animation = running(widget);
    return animation && animation->state() == QAbstractAnimation::Running;
}

bool isLeaving(const QWidget* widget)
{
    const QPropertyAnimation* animation = running(widget);
    return animation && animation->state() == QAbstractAnimation::Running &&
           animation->property(kHidesAtEnd).toBool();
}

} // namespace quorvane::Transition

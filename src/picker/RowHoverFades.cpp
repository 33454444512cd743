/*
 * Fades the background and buttons of hovered rows, with one pair of animations per row id.
 * enter() and leave() both go through start(), and each animation step emits changed(), upon which
 * look() gives the row's current values. Once both animations have stopped, finishIfStill() drops
 * the entry and look() returns nothing for that row.
 */
#include "picker/RowHoverFades.h"

#include "ui/TransitionEffect.h"
#include "ui/Motion.h"
#include "ui/TimingCurves.h"

#include <QVariantAnimation>

namespace quorvane {

namespace {

QVariantAnimation* makeAnimation(QObject* parent, qreal from, qreal to, int ms, const QEasingCurve& curve)
{
    auto* animation = new QVariantAnimation(parent);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    return animation;
}

qreal valueOf(const QVariantAnimation* animation)
{
    return animation ? animation->currentValue().toReal() : 0;
}

} // namespace

RowHoverFades::RowHoverFades(QObject* parent)
    : QObject(parent)
{
}

void RowHoverFades::enter(const QUuid& rowId)
{
    start(rowId, true);
}

void RowHoverFades::leave(const QUuid& rowId)
{
    start(rowId, false);
}

void RowHoverFades::start(const QUuid& rowId, bool entering)
{
    if (rowId.isNull())
        return;
    // From where a fade in the other direction has got to.
    const std::optional<Look> now = look(rowId);
    // A leave that comes while the background is at 0.4 fades from 0.4 without a jump; with no
    // fade running, it begins at 1.
    const qreal background = now ? now->background : (entering ? 0 : 1);
    const qreal buttons = now ? now->buttons : (entering ? 0 : 1);
    if (const auto running = m_fades.constFind(rowId); running != m_fades.constEnd()) {
        // Deleted at once: their signals carry only the row id, so a late one would act on the new
        // fade.
        delete running->background;
        delete running->buttons;
        m_fades.erase(running);
    }
    const int ms = Motion::duration(entering ? m_timings.inMs : m_timings.outMs);
    const int buttonsMs = Motion::duration(entering ? m_timings.inMs : m_timings.buttonsOutMs);
    // With nothing to animate no entry is kept, and a single changed() reports the jump to the end
    // state.
    if (ms <= 0 && buttonsMs <= 0) {
        Q_EMIT changed(rowId);
        return;
    }

    Fade fade;
    fade.entering = entering;
    const qreal target = entering ? 1 : 0;
    // Lighting up and going dark both ease out; the leaving buttons carry
    // their own ease-in.
    fade.background = makeAnimation(this, background, target, ms, TimingCurves::easeOut());
    fade.buttons = makeAnimation(this, buttons, target, buttonsMs,
                                 entering ? TimingCurves::easeOut() : TimingCurves::easeIn());
    // Inserted before the animations start, so that look() finds the fade from the first changed()
    // on.
    m_fades.insert(rowId, fade);
    for (QVariantAnimation* animation : {fade.background, fade.buttons}) {
        connect(animation, &QVariantAnimation::valueChanged, this, [this, rowId] { Q_EMIT changed(rowId); });
        connect(animation, &QVariantAnimation::finished, this, [this, rowId] { finishIfStill(rowId); });
        animation->start();
    }
}

void RowHoverFades::finishIfStill(const QUuid& rowId)
{
    const auto fade = m_fades.constFind(rowId);
    if (fade == m_fades.constEnd())
        return;
    // The two may differ in duration, so the first to finish leaves the entry to the other.
    for (const QVariantAnimation* animation : {fade->background, fade->buttons})
        if (animation->state() == QAbstractAnimation::Running)
            return;
    // Not a plain delete, as this runs inside the finished signal of one of them.
    fade->background->deleteLater();
    fade->buttons->deleteLater();
    m_fades.erase(fade);
    Q_EMIT changed(rowId);
}

void RowHoverFades::clear()
{
    for (const Fade& fade : std::as_const(m_fades)) {
        delete fade.background;
        delete fade.buttons;
    }
    m_fades.clear();
}

std::optional<RowHoverFades::Look> RowHoverFades::look(const QUuid& rowId) const
{
    const auto fade = m_fades.constFind(rowId);
    if (fade == m_fades.constEnd())
        return std::nullopt;
    Look look;
    look.background = valueOf(fade->background);
    look.buttons = valueOf(fade->buttons);
    // Buttons grow only while entering: with a startScale of 0.9, a value of 0.5 gives 0.95.
    // Leaving, they fade at full size.
    look.buttonScale = fade->entering
        ? TransitionEffect::startScale + (1 - TransitionEffect::startScale) * look.buttons
        : 1.0;
    return look;
}

} // namespace quorvane

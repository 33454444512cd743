/*
 * Starts a list of reveal animations one after another, using one timer for the pauses. runStage()
 * starts the stage at m_next and arms the timer that calls it again, until the list ends and
 * finished() goes out. With pauses of 90, 60 and 0, stages start at 0, 90 and 150 ms, and
 * finished() comes at 150.
 */
#include "onboarding/StagedEntrance.h"

#include "onboarding/RevealEffect.h"
#include "ui/Motion.h"

#include <QPropertyAnimation>

namespace quorvane {

StagedEntrance::StagedEntrance(QObject* parent)
    : QObject(parent)
{
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &StagedEntrance::runStage);
}

void StagedEntrance::add(RevealEffect* effect, const Spring& spring, int pauseAfterMs)
{
    m_stages.append({effect, spring, pauseAfterMs});
}

void StagedEntrance::start()
{
    m_pause.stop();
    // Animations from an earlier run must stop before the reset, or they would go on writing
    // progress over the zeros.
    for (const QPointer<QPropertyAnimation>& animation : std::as_const(m_animations))
        if (animation)
            animation->stop();
    m_animations.clear();
    for (Stage& stage : m_stages)
        if (stage.effect)
            stage.effect->setProgress(0);
    m_next = 0;
    m_running = true;
    runStage();
}

void StagedEntrance::finishNow()
{
    // Keeps finished() to one emission per run.
    if (!m_running)
        return;
    m_pause.stop();
    // Stages already started are left to their own animations; just those from m_next on jump to
    // the end.
    for (; m_next < m_stages.size(); ++m_next)
        if (RevealEffect* effect = m_stages[m_next].effect)
            effect->setProgress(1);
    m_running = false;
    Q_EMIT finished();
}

void StagedEntrance::runStage()
{
    // When this is so at the first stage, finished() is emitted before start() returns.
    if (Motion::animationsOff()) {
        finishNow();
        return;
    }
    // Reached only with no stages at all, as the timer is not armed after the last one.
    if (m_next >= m_stages.size()) {
        m_running = false;
        Q_EMIT finished();
        return;
    }
    const Stage& stage = m_stages[m_next++];
    if (stage.effect) {
        // Owned by the effect, so it goes when the effect does.
        auto* animation = new QPropertyAnimation(stage.effect, "progress", stage.effect);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(stage.spring.durationMs);
        animation->setEasingCurve(stage.spring.curve);
        m_animations.append(animation);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    if (m_next >= m_stages.size()) {
        m_running = false;
        Q_EMIT finished();
        return;
    }
    m_pause.start(stage.pauseAfterMs);
}

} // namespace quorvane

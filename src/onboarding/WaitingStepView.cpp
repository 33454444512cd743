/*
 * Shows a slowly breathing logo while the program waits for access, with a help card that can be
 * brought in below it. appear() and leave() start and stop the breathing; the card is separate
 * from that, its text set by setProblem() and its visibility by setHelperShown().
 */
#include "onboarding/WaitingStepView.h"

#include "onboarding/RevealEffect.h"
#include "onboarding/Springs.h"
#include "onboarding/WaitingHelpCard.h"
#include "ui/LogomarkView.h"
#include "ui/Motion.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

namespace quorvane {

WaitingStepView::WaitingStepView(QWidget* parent)
    : OnboardingStepView(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_logo = new LogomarkView(72);
    QLabel* line = text(QStringLiteral("Waiting for access\u2026"), 15, QFont::Medium, &Theme::subtleText);
    m_card = new WaitingHelpCard;
    m_cardRow = inset(m_card, 32);
    // Grows from 97 % about its top edge, without rising. The effect starts at progress 0, where
    // it draws nothing.
    m_cardReveal = new RevealEffect({0.97, 0, true}, m_cardRow);
    m_cardRow->setGraphicsEffect(m_cardReveal);
    // An explicit hide makes isHidden() true from the start and keeps the row out of the layout's
    // space.
    m_cardRow->hide();

    layout->addStretch(1);
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);
    layout->addSpacing(26);
    layout->addWidget(line);
    layout->addSpacing(28);
    layout->addWidget(m_cardRow);
    layout->addStretch(1);
}

void WaitingStepView::appear()
{
    startBreathing();
}

void WaitingStepView::leave()
{
    stopBreathing();
}

void WaitingStepView::setProblem(const QString& problem)
{
    m_card->setText(problem);
}

bool WaitingStepView::isHelperShown() const
{
    // isVisible() would also be false while the step itself is off screen; isHidden() tells just
    // what was asked of this row.
    return !m_cardRow->isHidden();
}

void WaitingStepView::setHelperShown(bool shown)
{
    // Asking again for the present state must not replay the reveal.
    if (shown == isHelperShown())
        return;
    m_cardRow->setVisible(shown);
    if (!shown)
        return;
    const Spring spring = Spring::step();
    const int duration = Motion::duration(spring.durationMs);
    if (duration <= 0) {
        m_cardReveal->setProgress(1);
        return;
    }
    auto* animation = new QPropertyAnimation(m_cardReveal, "progress", m_cardReveal);
    // Set explicitly because progress is still 1 from an earlier showing.
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(duration);
    animation->setEasingCurve(spring.curve);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The logo grows by 2.5 % and back, a whole breath every 4.8 s; it stays
// still where the desktop turned animations off.
void WaitingStepView::startBreathing()
{
    // Ends an earlier breath first, so that two groups never drive logoScale together.
    stopBreathing();
    if (Motion::animationsOff())
        return;
    auto* breath = new QSequentialAnimationGroup(this);
    // The second half starts at the 1.025 where the first ends, so the loop has no jump.
    for (const auto& [from, to] : {std::pair{1.0, 1.025}, std::pair{1.025, 1.0}}) {
        auto* half = new QPropertyAnimation(m_logo, "logoScale", breath);
        half->setStartValue(from);
        half->setEndValue(to);
        half->setDuration(2400);
        half->setEasingCurve(QEasingCurve::InOutSine);
        breath->addAnimation(half);
    }
    // Loops until stopped, so stopBreathing() is what ends it.
    breath->setLoopCount(-1);
    m_breathing = breath;
    breath->start(QAbstractAnimation::DeleteWhenStopped);
}

void WaitingStepView::stopBreathing()
{
    if (m_breathing)
        m_breathing->stop();
    // Stopping leaves the scale wherever the breath was, for example 1.013, so it is put back to
    // full rest.
    m_logo->setLogoScale(1.0);
}

} // namespace quorvane

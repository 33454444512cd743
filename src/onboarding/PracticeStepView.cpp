/*
 * Runs the onboarding step in which the user tries the hold once. Each visit starts in appear(),
 * which puts the row and the button back to their waiting state before the base class takes over.
 * When m_entrance reports finished(), the row starts to pulse and readyForHold() tells the
 * listener that a hold may be reported. The listener answers through showHoldDone(), which enables
 * the button, and a click on it leaves as gotItClicked().
 */
#include "onboarding/PracticeStepView.h"

#include "onboarding/GestureCheckRow.h"
#include "onboarding/PrimaryButton.h"
#include "ui/LogomarkView.h"
#include "ui/Motion.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace quorvane {

PracticeStepView::PracticeStepView(QWidget* parent)
    : OnboardingStepView(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    auto* logo = new LogomarkView(80);
    QLabel* title = text(QStringLiteral("You're good to go."), 22, QFont::Bold, &Theme::primaryText);
    QLabel* instruction = text(QStringLiteral("Try it now \u2014 hold Ctrl+V for one second to continue."), 12,
                               QFont::Normal, &Theme::metadataText);
    m_row = new GestureCheckRow;
    m_button = new PrimaryButton(waitingTitle(), 44);
    connect(m_button, &QPushButton::clicked, this, &PracticeStepView::gotItClicked);

    layout->addStretch(1);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(22);
    layout->addWidget(title);
    layout->addSpacing(12);
    QWidget* instructionRow = inset(instruction, 32);
    layout->addWidget(instructionRow);
    layout->addSpacing(24 - 3);
    QWidget* row = inset(m_row, 28 - 3);
    layout->addWidget(row);
    // The button widget is larger than its pill by the shadow's room, so that room is taken off
    // the 32 to place the pill's edge, not the widget's.
    QWidget* button = inset(m_button, 32 - m_button->shadowRoom().left());
    layout->addWidget(button);

    reveal(logo, 0.92, 0, Spring::logo(), 90);
    reveal(title, 1, 4, Spring::step(), 60);
    reveal(instructionRow, 1, 0, Spring::step(), 80);
    reveal(row, 0.98, 0, Spring::step(), 60, /*scaleFromTop=*/true);
    reveal(button, 1, 6, Spring::step(), 0);
    // StagedEntrance emits finished() as it starts the last element, so the pulse and
    // readyForHold() can come while that element is still settling.
    connect(&m_entrance, &StagedEntrance::finished, this, [this] {
        m_row->startPulse();
        Q_EMIT readyForHold();
    });
}

void PracticeStepView::appear()
{
    // Each visit asks for the hold again.
    m_row->reset();
    m_button->setEnabled(false);
    m_button->setText(waitingTitle());
    m_button->setAccessibleName(waitingTitle());
    // An earlier visit may have left readiness at 1, which would paint the accent look on a
    // disabled button.
    m_button->setReadiness(0);
    OnboardingStepView::appear();
}

void PracticeStepView::leave()
{
    // Finished silently: a step that left may not ask for the gesture.
    m_entrance.blockSignals(true);
    OnboardingStepView::leave();
    // Signals must be let through again before the next visit, or its finished() would never start
    // the pulse or emit readyForHold().
    m_entrance.blockSignals(false);
    m_row->reset();
}

void PracticeStepView::showHoldDone()
{
    m_row->showDone();
    m_button->setEnabled(true);
    m_button->setText(doneTitle());
    m_button->setAccessibleName(doneTitle());
    // Focus comes after setEnabled(true) because a disabled widget does not accept it. With focus
    // here, Return or Space presses the button.
    m_button->setFocus();
    const Spring spring = Spring::step();
    const int duration = Motion::duration(spring.durationMs);
    if (duration <= 0) {
        m_button->setReadiness(1);
        return;
    }
    // No start value is set, so the animation runs from the current readiness, which appear() set
    // to 0. The spring's curve passes 1 for a moment; PrimaryButton clamps that when it paints.
    auto* animation = new QPropertyAnimation(m_button, "readiness", m_button);
    animation->setEndValue(1.0);
    animation->setDuration(duration);
    animation->setEasingCurve(spring.curve);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace quorvane

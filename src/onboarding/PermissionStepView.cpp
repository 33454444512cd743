/*
 * Builds its column of logo, title, problem text and button once, in the constructor, and
 * registers each part for the entrance. Afterwards only the problem text changes, through
 * setProblem, and a click on the button is passed on as a signal.
 */
#include "onboarding/PermissionStepView.h"

#include "onboarding/PrimaryButton.h"
#include "ui/LogomarkView.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

PermissionStepView::PermissionStepView(QWidget* parent)
    : OnboardingStepView(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    auto* logo = new LogomarkView(64);
    QLabel* title = text(QStringLiteral("Quorvane can't detect when you hold Ctrl+V in this session."), 16,
                         QFont::DemiBold, &Theme::primaryText);
    m_problem = text(QString(), 13, QFont::Normal, &Theme::subtleText);
    m_button = new PrimaryButton(QStringLiteral("Check Again"));
    connect(m_button, &QPushButton::clicked, this, &PermissionStepView::checkAgainClicked);

    // Equal stretches here and above the button centre the logo and texts in the space that the
    // button leaves.
    layout->addStretch(1);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    QWidget* titleRow = inset(title, 36);
    layout->addWidget(titleRow);
    layout->addSpacing(10);
    QWidget* problemRow = inset(m_problem, 36);
    layout->addWidget(problemRow);
    layout->addStretch(1);
    // The button's own shadow room counts towards the 32 pixel margin: with 12 of room the row
    // adds only 20.
    QWidget* button = inset(m_button, 32 - m_button->shadowRoom().left());
    layout->addWidget(button);

    reveal(logo, 0.94, 0, Spring::logo(), 70);
    reveal(titleRow, 1, 4, Spring::step(), 60);
    // Scale 1 and offset 0 mean this row neither grows nor slides in.
    reveal(problemRow, 1, 0, Spring::step(), 70);
    reveal(button, 1, 6, Spring::step(), 0);
}

void PermissionStepView::setProblem(const QString& problem)
{
    m_problem->setText(problem);
}

} // namespace quorvane

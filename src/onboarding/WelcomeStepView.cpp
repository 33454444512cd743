/*
 * Builds the opening page as one vertical column, sets up how each piece is revealed, and passes
 * the button's click on as the page's own signal.
 */
#include "onboarding/WelcomeStepView.h"

#include "onboarding/PrimaryButton.h"
#include "ui/LogomarkView.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

WelcomeStepView::WelcomeStepView(QWidget* parent)
    : OnboardingStepView(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    auto* logo = new LogomarkView(96);
    QLabel* tagline = text(QStringLiteral("Your Clipboard, Evolved."), 15, QFont::Medium, &Theme::subtleText);
    m_button = new PrimaryButton(QStringLiteral("Get Started"));
    connect(m_button, &QPushButton::clicked, this, &WelcomeStepView::getStartedClicked);

    layout->addStretch(1);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(26);
    layout->addWidget(tagline);
    layout->addStretch(1);
    // The inset is 32 less the button's own left shadow room, so that room counts towards the 32:
    // a room of 10 gives an inset of 22.
    QWidget* button = inset(m_button, 32 - m_button->shadowRoom().left());
    layout->addWidget(button);

    reveal(logo, 0.94, 0, Spring::logo(), 90);
    reveal(tagline, 1, 0, Spring::step(), 80);
    reveal(button, 1, 6, Spring::step(), 0);
}

} // namespace quorvane

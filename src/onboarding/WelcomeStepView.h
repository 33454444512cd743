#pragma once

#include "onboarding/OnboardingStepView.h"

namespace quorvane {

class PrimaryButton;

// The first step: the logo, the tagline and "Get Started".
class WelcomeStepView : public OnboardingStepView {
    Q_OBJECT
public:
    explicit WelcomeStepView(QWidget* parent = nullptr);
    PrimaryButton* button() const { return m_button; }

Q_SIGNALS:
    void getStartedClicked();

private:
    PrimaryButton* m_button;
};

} // namespace quorvane

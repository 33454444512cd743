#pragma once

#include "onboarding/OnboardingStepView.h"

class QLabel;

namespace quorvane {

class PrimaryButton;

// The step shown when the session cannot serve the gesture: what is
// missing, in plain words, and a button that checks again.
class PermissionStepView : public OnboardingStepView {
    Q_OBJECT
public:
    explicit PermissionStepView(QWidget* parent = nullptr);
    PrimaryButton* button() const { return m_button; }

    // Why the gesture cannot work in this session.
    void setProblem(const QString& problem);

Q_SIGNALS:
    void checkAgainClicked();

private:
    QLabel* m_problem;
    PrimaryButton* m_button;
};

} // namespace quorvane

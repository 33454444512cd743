#pragma once

#include "onboarding/OnboardingStepView.h"

namespace quorvane {

class GestureCheckRow;
class PrimaryButton;

// The last step: the user holds Ctrl+V once. The button waits, disabled,
// until the hold is reported, then reads "Got it".
class PracticeStepView : public OnboardingStepView {
    Q_OBJECT
public:
    explicit PracticeStepView(QWidget* parent = nullptr);

    void appear() override;
    void leave() override;

    // A hold reached the step.
    void showHoldDone();

    GestureCheckRow* checkRow() const { return m_row; }
    PrimaryButton* button() const { return m_button; }

    static QString waitingTitle() { return QStringLiteral("Hold Ctrl+V to continue"); }
    static QString doneTitle() { return QStringLiteral("Got it"); }

Q_SIGNALS:
    // Every element is in: the hold may be reported from now on.
    void readyForHold();
    void gotItClicked();

private:
    GestureCheckRow* m_row;
    PrimaryButton* m_button;
};

} // namespace quorvane

#pragma once

#include "onboarding/OnboardingStepView.h"

#include <QPointer>

class QAbstractAnimation;

namespace quorvane {

class LogomarkView;
class RevealEffect;
class WaitingHelpCard;

// The step that waits for the gesture to become possible: a gently
// breathing logo, "Waiting for access…", and after a while a card that
// says what is missing.
class WaitingStepView : public OnboardingStepView {
    Q_OBJECT
public:
    explicit WaitingStepView(QWidget* parent = nullptr);

    void appear() override;
    void leave() override;

    void setProblem(const QString& problem);
    void setHelperShown(bool shown);
    bool isHelperShown() const;
    bool isBreathing() const { return !m_breathing.isNull(); }
    LogomarkView* logo() const { return m_logo; }
    WaitingHelpCard* helpCard() const { return m_card; }

private:
    void startBreathing();
    void stopBreathing();

    LogomarkView* m_logo;
    WaitingHelpCard* m_card;
    QWidget* m_cardRow;
    RevealEffect* m_cardReveal;
    QPointer<QAbstractAnimation> m_breathing;
};

} // namespace quorvane

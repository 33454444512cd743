/*
 * Shows the onboarding steps as pages of one stack and ties them to the step machine. Clicks on a
 * page go to the flow, and when the flow reports a new step, showStep() turns the page and hands
 * over from leave() to appear(). The shown view is tracked only while the window is visible.
 * Showing the window opens the flow, and hiding it closes the flow again.
 */
#include "onboarding/WelcomeWindow.h"

#include "onboarding/PermissionStepView.h"
#include "onboarding/PracticeStepView.h"
#include "onboarding/PrimaryButton.h"
#include "onboarding/WaitingStepView.h"
#include "onboarding/WelcomeStepView.h"
#include "ui/Theme.h"

#include <QCloseEvent>
#include <QPainter>
#include <QStackedLayout>

namespace quorvane {

WelcomeWindow::WelcomeWindow(OnboardingShell& shell, UserDefaults* defaults, bool startAtReady,
                             OnboardingFlow::Timings timings, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_flow(shell, defaults, startAtReady, timings)
    , m_stack(new QStackedLayout(this))
    , m_welcome(new WelcomeStepView)
    , m_permission(new PermissionStepView)
    , m_waiting(new WaitingStepView)
    , m_practice(new PracticeStepView)
{
    setWindowTitle(QStringLiteral("Welcome to Quorvane"));
    setObjectName(QStringLiteral("QuorvaneWelcome"));
    setAccessibleName(windowTitle());
    setFixedSize(contentWidth, contentHeight);
    // Titled and closable, nothing more: no minimise, no maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The views are made without a parent; addWidget() hands them to this window, which then
    // deletes them. The casts give the braced list one element type.
    for (OnboardingStepView* view : {static_cast<OnboardingStepView*>(m_welcome),
                                     static_cast<OnboardingStepView*>(m_permission),
                                     static_cast<OnboardingStepView*>(m_waiting),
                                     static_cast<OnboardingStepView*>(m_practice)})
        m_stack->addWidget(view);

    connect(m_welcome, &WelcomeStepView::getStartedClicked, &m_flow, &OnboardingFlow::getStarted);
    connect(m_permission, &PermissionStepView::checkAgainClicked, &m_flow, &OnboardingFlow::checkAgain);
    connect(m_practice, &PracticeStepView::readyForHold, &m_flow, &OnboardingFlow::practiceEntranceFinished);
    connect(m_practice, &PracticeStepView::gotItClicked, &m_flow, &OnboardingFlow::gotIt);
    connect(&m_flow, &OnboardingFlow::holdDemonstrated, m_practice, &PracticeStepView::showHoldDone);
    connect(&m_flow, &OnboardingFlow::stepChanged, this, &WelcomeWindow::showStep);
    connect(&m_flow, &OnboardingFlow::waitingHelperChanged, m_waiting, &WaitingStepView::setHelperShown);
    connect(&m_flow, &OnboardingFlow::problemChanged, this, [this](const QString& problem) {
        m_permission->setProblem(problem);
        m_waiting->setProblem(problem);
    });
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    m_stack->setCurrentWidget(m_welcome);
}

WelcomeWindow::~WelcomeWindow() = default;

OnboardingStepView* WelcomeWindow::viewFor(OnboardingStep step) const
{
    // `ready` leaves the switch for the practice view below, so a value with no case of its own
    // would get that view too.
    switch (step) {
    case OnboardingStep::welcome:
        return m_welcome;
    case OnboardingStep::permission:
        return m_permission;
    case OnboardingStep::waiting:
        return m_waiting;
    case OnboardingStep::ready:
        break;
    }
    return m_practice;
}

OnboardingStepView* WelcomeWindow::currentView() const
{
    return viewFor(m_flow.step());
}

void WelcomeWindow::showStep(OnboardingStep step)
{
    OnboardingStepView* view = viewFor(step);
    if (m_shownView && m_shownView != view)
        m_shownView->leave();
    m_stack->setCurrentWidget(view);
    // A hidden window only turns the page; showEvent() calls again once it is visible, and
    // appear() runs then.
    if (!isVisible())
        return;
    // A repeated call for the same step must not play the entrance twice, yet it still sets the
    // focus.
    if (m_shownView != view) {
        m_shownView = view;
        view->appear();
    }
    // The keyboard lands on the step's button.
    for (PrimaryButton* button : view->findChildren<PrimaryButton*>())
        if (button->isEnabled())
            button->setFocus();
}

void WelcomeWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as on restoring a minimised window, and
    // must not restart the flow.
    if (event->spontaneous())
        return;
    // Cleared so that appear() runs even for the step shown last time. If open() itself changes
    // the step, showStep() has already run, and the call below finds its view in place.
    m_shownView = nullptr;
    m_flow.open();
    showStep(m_flow.step());
}

void WelcomeWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    if (m_shownView)
        m_shownView->leave();
    m_shownView = nullptr;
    m_flow.close();
}

void WelcomeWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Qt hides the window only after this handler returns, so a directly connected slot runs
    // before hideEvent() closes the flow.
    Q_EMIT closed();
}

void WelcomeWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::windowBackground());
}

} // namespace quorvane

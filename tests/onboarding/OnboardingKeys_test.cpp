// The keyboard in the welcome and the quick guide: Return presses the
// button that has the keyboard, as Space does, and Escape puts the quick
// guide away as its title bar's close does.
#include "TestEnvironment.h"
#include "onboarding/GuideDismissButton.h"
#include "onboarding/PrimaryButton.h"
#include "onboarding/QuickGuideView.h"
#include "onboarding/QuickGuideWindow.h"
#include "onboarding/WelcomeStepView.h"
#include "platform/fake/FakeFrontApplication.h"
#include "ui/KeyboardOwner.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

TEST(OnboardingKeys, ReturnAndSpacePressTheWelcomesFocusedButton)
{
    // The step has to be shown and its window active before anything in it can hold the focus, so
    // the two waits come before the first key.
    WelcomeStepView step;
    step.show();
    step.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&step));
    PrimaryButton* button = step.button();
    button->setFocus();
    ASSERT_TRUE(waitUntil([&] { return button->hasFocus(); }));
    QSignalSpy started(&step, &WelcomeStepView::getStartedClicked);

    const QList<Qt::Key> keys = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};
    // The keypad's Enter is sent with KeypadModifier, as Qt reports the real key. The signals are
    // counted over the whole loop: three keys, three clicks.
    for (Qt::Key key : keys)
        QTest::keyClick(button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(started.count(), keys.size());
}

TEST(OnboardingKeys, ReturnPressesGotItAndEscapeOnlyHidesTheGuide)
{
    int dismissed = 0;
    // The guide's callback writes to dismissed by reference, so the counter is declared first and
    // outlives the guide.
    QuickGuideWindow guide([&] { ++dismissed; });
    FakeFrontApplication front;
    KeyboardOwner keyboard(&front);
    guide.present(keyboard);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&guide));
    GuideDismissButton* gotIt = guide.view()->dismissButton();
    gotIt->setFocus();
    ASSERT_TRUE(waitUntil([&] { return gotIt->hasFocus(); }));

    QTest::keyClick(gotIt, Qt::Key_Return);
    EXPECT_EQ(dismissed, 1);

    // Escape goes to the same button that Return has just pressed. The count staying at 1 shows
    // that hiding the window does not run the dismiss callback.
    QTest::keyClick(gotIt, Qt::Key_Escape);
    EXPECT_FALSE(guide.isVisible());
    EXPECT_EQ(dismissed, 1) << "Escape puts the guide away without dropping it";
}

} // namespace

// The shell's message boxes: the icon fits what the message is about, and
// every button says what it does.
#include "app/UserNotice.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Reads each button through the accessibility interface, as a screen reader would, and wants both
// a name and a description. A failed ASSERT leaves only this helper, so the calling test carries
// on.
void expectNamedButtons(const QMessageBox& box)
{
    const QList<QAbstractButton*> buttons = box.buttons();
    ASSERT_FALSE(buttons.isEmpty());
    for (QAbstractButton* button : buttons) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(iface, nullptr);
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
        EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty()) << button->text().toStdString();
    }
}

TEST(UserNotice, TheIconFollowsTheKindAndTheBoxGoesWhenClosed)
{
    struct Case {
        NoticeKind kind;
        QMessageBox::Icon icon;
    };
    for (const Case& c : {Case{NoticeKind::information, QMessageBox::Information},
                          Case{NoticeKind::warning, QMessageBox::Warning}}) {
        // The QPointer turns null when the box is deleted, which is how the end of the loop sees
        // that closing the box also destroyed it.
        QPointer<QMessageBox> box = UserNotice::create(c.kind, QStringLiteral("Check for Updates"), QStringLiteral("text"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_FALSE(box->windowIcon().isNull());
        EXPECT_EQ(box->accessibleName(), QStringLiteral("Check for Updates"));
        expectNamedButtons(*box);

        box->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box, 30000));
        box->buttons().first()->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 30000));
    }
}

TEST(UserNotice, RestartQuestionSaysYesOnlyForRestartNow)
{
    for (const QString& pick : {QStringLiteral("Restart Now"), QStringLiteral("Later")}) {
        // askRestart returns only once the box is answered, so the click is queued beforehand and
        // runs from the box's own event loop. The lambda takes pick by value because it runs
        // later.
        QTimer::singleShot(0, [pick] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            expectNamedButtons(*box);
            // The button is found by its visible text, so renaming it would leave the box open and
            // the question unanswered.
            for (QAbstractButton* button : box->buttons())
                if (button->text() == pick)
                    button->click();
        });
        // Only "Restart Now" may give true; "Later" must give false.
        EXPECT_EQ(UserNotice::askRestart(QStringLiteral("Quorvane Needs to Restart"), QStringLiteral("why")),
                  pick == QStringLiteral("Restart Now"));
    }
}

} // namespace

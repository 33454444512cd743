// A notice a screen reader reads out is an alert named by its words, also
// when it was described before it was marked. (Its events are checked where
// an accessibility bridge runs: tests/app/AccessibleAlerts_x11test.)
#include "ui/AccessibleAlert.h"

#include <QAccessible>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

TEST(AccessibleAlert, ANoticeIsAnAlertNamedByItsWords)
{
    QLabel line(QStringLiteral("Passwords don't match"));
    AccessibleAlert::attach(&line);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&line);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::AlertMessage);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Passwords don't match"));
    line.setText(QStringLiteral("Still no match"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Still no match"));

    QWidget card;
    card.setAccessibleName(QStringLiteral("Saved"));
    AccessibleAlert::attach(&card);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&card)->role(), QAccessible::AlertMessage);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&card)->text(QAccessible::Name), QStringLiteral("Saved"));
}

TEST(AccessibleAlert, ANoticeDescribedBeforeItWasMarkedBecomesAnAlert)
{
    QLabel line(QStringLiteral("Couldn't send the report."));
    ASSERT_EQ(QAccessible::queryAccessibleInterface(&line)->role(), QAccessible::StaticText);
    AccessibleAlert::attach(&line);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&line)->role(), QAccessible::AlertMessage);
}

} // namespace

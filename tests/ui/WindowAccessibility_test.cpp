// The roles our own plain windows give a screen reader: a window while a
// widget is one, a part of its window once it is put into one, whenever a
// screen reader first asked about it.
#include "ui/WindowAccessibility.h"

#include <QAccessible>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// A card or a logo of ours (a class of the program's own namespace), built
// on a plain widget and named while it is made on its own.
namespace quorvane::windowroles {

class Card : public QWidget {
    Q_OBJECT
public:
    Card() { setAccessibleName(QStringLiteral("Hold Ctrl+V for 1 second")); }
};

} // namespace quorvane::windowroles

using namespace quorvane;
using quorvane::windowroles::Card;

namespace {

TEST(WindowAccessibility, AWidgetNamedOnItsOwnIsAPartOfTheWindowItIsPutInto)
{
    installWindowRoles();
    auto* card = new Card;
    // A screen reader heard of it while it was on its own.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(card);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Window);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(card);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(card)->role(), QAccessible::Client)
        << "no window of its own any more";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window);
}

} // namespace

#include "WindowAccessibility_test.moc"

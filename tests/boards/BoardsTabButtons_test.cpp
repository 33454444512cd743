// The Boards tab's capsule buttons ("New Board", "Import Board…", "Try
// sample board") from the keyboard: Tab reaches them and shows a ring,
// Space, Return and Enter press the one with the keyboard, and a click
// leaves the keyboard where it was (the picker's search field).
#include "FocusRingProbe.h"
#include "boards/ui/BoardsTabControls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// A field and a button after it, as the tab lays them out under the
// picker's search field.
struct Row {
    explicit Row(SymbolTextButton::Look look)
    {
        auto* layout = new QHBoxLayout(&window);
        field = new QLineEdit(&window);
        button = new SymbolTextButton(QStringLiteral("sparkles"), QStringLiteral("Try sample board"), look, &window);
        layout->addWidget(field);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        field->setFocus(Qt::OtherFocusReason);
    }
    bool shown() { return QTest::qWaitForWindowExposed(&window) && QTest::qWaitFor([&] { return field->hasFocus(); }); }

    QWidget window;
    QLineEdit* field = nullptr;
    SymbolTextButton* button = nullptr;
};

const SymbolTextButton::Look kLooks[] = {SymbolTextButton::Look::accent, SymbolTextButton::Look::glassPill};

TEST(BoardsTabButtons, TabReachesTheButtonWithARingAndTheKeysPressIt)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int presses;
    } cases[] = {
        {"Space", Qt::Key_Space, Qt::NoModifier, 1},
        {"Return", Qt::Key_Return, Qt::NoModifier, 1},
        {"Enter of the keypad", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, 0},
        {"a letter", Qt::Key_A, Qt::NoModifier, 0},
    };
    for (const auto look : kLooks) {
        SCOPED_TRACE(look == SymbolTextButton::Look::accent ? "accent" : "glass pill");
        Row row(look);
        ASSERT_TRUE(row.shown());
        EXPECT_EQ(row.button->accessibleName(), QStringLiteral("Try sample board"));

        QTest::keyClick(row.field, Qt::Key_Tab);
        ASSERT_TRUE(row.button->hasFocus()) << "Tab goes on from the field to the button";

        QSignalSpy clicked(row.button, &QAbstractButton::clicked);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            clicked.clear();
            QTest::keyClick(row.button, c.key, c.modifiers);
            EXPECT_EQ(clicked.size(), c.presses);
        }

        // Held, Return presses once.
        clicked.clear();
        QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(row.button, &first);
        QCoreApplication::sendEvent(row.button, &repeated);
        EXPECT_EQ(clicked.size(), 1);

        EXPECT_GT(ringPixels(*row.button), row.button->width()) << "a ring shows where the keyboard is";
    }
}

TEST(BoardsTabButtons, AClickPressesTheButtonAndLeavesTheKeyboardInTheField)
{
    for (const auto look : kLooks) {
        Row row(look);
        ASSERT_TRUE(row.shown());
        QSignalSpy clicked(row.button, &QAbstractButton::clicked);
        QTest::mouseClick(row.button, Qt::LeftButton);
        EXPECT_EQ(clicked.size(), 1);
        EXPECT_TRUE(row.field->hasFocus());
    }
}

} // namespace

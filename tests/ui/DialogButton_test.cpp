// The keys of a card's text button: Space, Return and Enter press the
// button that has the keyboard, and that Return never reaches the card,
// whose own Return stands for its default action; any other chord goes on
// to the card.
#include "ui/DialogButton.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A card that answers Return with its default action, as the dialogs do.
class Card : public QWidget {
public:
    int defaults = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            ++defaults;
        else
            QWidget::keyPressEvent(event);
    }
};

TEST(DialogButtonKeys, TheKeyOnAButtonPressesItAndNoOtherChordDoes)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int presses;  // of the button
        int defaults; // the card's default action
    } cases[] = {
        {"Space", Qt::Key_Space, Qt::NoModifier, 1, 0},
        {"Return", Qt::Key_Return, Qt::NoModifier, 1, 0},
        {"Enter of the keypad", Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, 0, 1},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto look : {DialogButton::Look::plain, DialogButton::Look::prominent}) {
            Card card;
            auto* button = new DialogButton(QStringLiteral("Cancel"), look, &card);
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            QTest::keyClick(button, c.key, c.modifiers);
            EXPECT_EQ(clicked.size(), c.presses);
            EXPECT_EQ(card.defaults, c.defaults);
        }
    }
}

TEST(DialogButtonKeys, AHeldReturnPressesOnceAndADisabledButtonNotAtAll)
{
    Card card;
    auto* button = new DialogButton(QStringLiteral("Save"), DialogButton::Look::prominent, &card);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(button, &first);
    QCoreApplication::sendEvent(button, &repeated);
    QCoreApplication::sendEvent(button, &repeated);
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(card.defaults, 0);

    button->setEnabled(false);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicked.size(), 1);
}

} // namespace

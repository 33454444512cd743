// The shell the board panel's dialogs share: it covers the panel and
// follows its size, its top band still moves the panel, presses on the
// backdrop stay with it, Escape reaches the dialog, and the keyboard goes
// to the dialog's field on the next turn only while the dialog still shows.
#include "boards/panel/PanelDialogCard.h"
#include "boards/panel/PanelDialogLayer.h"
#include "ui/WindowDragArea.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Lays a small dialog built on the shared layer over a panel that counts the presses reaching it,
// then drives both with simulated input. The dialog answers the layer's hooks with counters and a
// card of fixed preferred size, so a test can tell who received a press or a key. Its shown flag
// is set apart from real visibility, because the layer asks for it again on a later turn.
class Panel : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class Dialog : public PanelDialogLayer {
public:
    explicit Dialog(QWidget* parent)
        : PanelDialogLayer(parent)
        , card(new PanelDialogCard(this))
        , field(new QLineEdit(card))
    {
        hide();
    }

    void present()
    {
        shown = true;
        coverParent();
        show();
        // The first callable is asked when the turn comes; the second runs only if the field was
        // given the keyboard, so a refusal leaves the count as it was.
        takeKeyboardNextTurn(field, [this] { return shown; }, [this] { ++afterKeyboard; });
    }

    QWidget* card;
    QLineEdit* field;
    bool shown = false;
    int backdropPresses = 0;
    int escapes = 0;
    int afterKeyboard = 0;

protected:
    void placeCard() override { card->setGeometry(PanelDialogCard::centred(size(), 12, QSize(300, 200))); }
    void backdropPressed(QMouseEvent*) override { ++backdropPresses; }
    void escapePressed() override { ++escapes; }
};

class PanelDialogLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.resize(400, 500);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 30000));
    }

    Panel panel;
    // The panel owns the dialog as its child and deletes it. Members are initialised in order of
    // declaration, so panel has to stay above this line.
    Dialog* dialog = new Dialog(&panel);
};

TEST_F(PanelDialogLayerTest, CoversThePanelFollowsItsSizeAndKeepsTheTopBandForMovingIt)
{
    dialog->present();
    EXPECT_EQ(dialog->geometry(), panel.rect());
    EXPECT_TRUE(qobject_cast<WindowDragArea*>(dialog->dragStrip()));
    EXPECT_EQ(dialog->dragStrip()->geometry(), QRect(0, 0, 400, PanelDialogCard::panelHeaderHeight));
    EXPECT_EQ(dialog->card->geometry(), PanelDialogCard::centred(QSize(400, 500), 12, QSize(300, 200)));

    // A visible widget gets its resize event at once, so the checks need no wait.
    panel.resize(600, 300);
    EXPECT_EQ(dialog->geometry(), QRect(0, 0, 600, 300));
    EXPECT_EQ(dialog->dragStrip()->width(), 600);
    EXPECT_EQ(dialog->card->geometry(), PanelDialogCard::centred(QSize(600, 300), 12, QSize(300, 200)))
        << "the card is laid out again";

    dialog->hide();
    panel.resize(700, 700);
    EXPECT_EQ(dialog->size(), QSize(600, 300)) << "a hidden dialog leaves the panel alone";
}

TEST_F(PanelDialogLayerTest, BackdropPressesAndEscapeGoToTheDialogNeverToThePanel)
{
    dialog->present();
    // This point is beside the card and far below the top band.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 480));
    EXPECT_EQ(dialog->backdropPresses, 1);
    EXPECT_EQ(panel.presses, 0) << "the rows beneath stay untouched";

    QTest::mouseClick(dialog->card, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dialog->backdropPresses, 1) << "a press on the card is the card's";
    EXPECT_EQ(panel.presses, 0);

    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog->escapes, 1);
}

TEST_F(PanelDialogLayerTest, TheFieldTakesTheKeyboardOnTheNextTurnOnlyWhileTheDialogShows)
{
    panel.activateWindow();
    // A field can have focus only in the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, 30000));

    dialog->present();
    ASSERT_TRUE(waitUntil([&] { return dialog->field->hasFocus(); }));
    EXPECT_EQ(dialog->afterKeyboard, 1);

    // Takes away the focus won in the first round, which would otherwise hide the result of the
    // second; the count likewise has to stay at 1.
    dialog->field->clearFocus();
    dialog->present();
    dialog->shown = false; // closed again in the same turn
    ASSERT_TRUE(waitPastTimers(0)); // past the turn that would give it the keyboard
    EXPECT_FALSE(dialog->field->hasFocus());
    EXPECT_EQ(dialog->afterKeyboard, 1);
}

} // namespace

// The board panel's motion, drawn offscreen with animations on: the card
// dialogs grow in from 96 % as they fade in and only fade as they leave,
// letting the pointer through while they do; the label editor shows at once;
// the selection bar moves in from the bottom edge and back out to it.
#include "../PanelViewFixture.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardEditItemDialog.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/BoardLabelEditor.h"
#include "boards/panel/BoardOpenDialog.h"
#include "boards/panel/BoardSaveLayer.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/ui/MultiSelectBar.h"
#include "ui/Transition.h"
#include "ui/TransitionEffect.h"

#include <QLineEdit>
#include <QTest>
#include <functional>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Shows and dismisses the panel's widgets with animations on and samples the effect drawn on them
// at both ends of a transition. The fixture fills the session and shows the panel; a test then
// starts a transition, reads the effect straight away, and waits with settles for an arrival or
// goes for a departure. That order matters: the starting values can be seen only before the event
// loop has carried the animation on.
class PanelMotion : public PanelViewFixture {
protected:
    void SetUp() override
    {
        PanelViewFixture::SetUp();
        // Set after the base SetUp, so nothing chosen there overrides it, and before the panel is
        // shown.
        Motion::setAnimationsOff(false);
        session->addItems({"a", "b"});
        showPanel();
    }

    // Null means either no effect or one of another class. The widget owns its effect and deletes
    // it when it is removed, so ask again after each wait instead of keeping the pointer.
    static TransitionEffect* effectOf(QWidget* widget)
    {
        return qobject_cast<TransitionEffect*>(widget->graphicsEffect());
    }
    // Whole and plain again: no effect left to cost every repaint.
    static bool settles(QWidget* widget)
    {
        // Waiting runs the event loop, which moves the animation on; after 30 seconds the answer
        // is false.
        return QTest::qWaitFor([&] { return !effectOf(widget) && !Transition::isRunning(widget); }, 30000);
    }
    static bool goes(QWidget* widget)
    {
        // isHidden looks at the widget's own state; a hidden parent would not make it true.
        return QTest::qWaitFor([&] { return widget->isHidden(); }, 30000);
    }
};

TEST_F(PanelMotion, CardDialogsGrowInAndOnlyFadeOutLettingThePointerThroughAsTheyGo)
{
    const QUuid first = session->items().first().id;
    const struct {
        const char* name;
        std::function<QWidget*()> open;
        std::function<void()> close;
        bool grows; // else it shows at once
    } cases[] = {
        {"save dialog",
         [&] { view->saveFlow().presentSaveDialog(); return view->saveLayer(); },
         [&] { view->saveFlow().dismissSaveDialog(); }, true},
        {"open dialog",
         [&] { view->saveFlow().presentOpenDialog(); return view->openDialog(); },
         [&] { view->saveFlow().dismissOpenDialog(); }, true},
        {"add text",
         [&] { view->addTextDialog()->present(); return view->addTextDialog(); },
         [&] { view->addTextDialog()->dismiss(); }, true},
        {"edit item",
         [&] { view->editItemDialog()->present(first); return view->editItemDialog(); },
         [&] { view->editItemDialog()->dismiss(); }, true},
        {"label editor",
         [&] { view->labelEditor()->present(first, QStringLiteral("x")); return view->labelEditor(); },
         [&] { view->labelEditor()->dismiss(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* dialog = c.open();
        ASSERT_TRUE(dialog->isVisible());
        if (c.grows) {
            TransitionEffect* effect = effectOf(dialog);
            ASSERT_TRUE(effect);
            // Some time may pass between opening and reading, so the checks allow a little
            // progress: with a start of 0.96, a scale from 0.94 to 0.98 passes and full size
            // fails.
            EXPECT_LT(effect->opacity(), 0.5);
            EXPECT_NEAR(effect->scale(), TransitionEffect::startScale, 0.02);
            EXPECT_EQ(effect->offset(), QPointF());
        } else {
            EXPECT_FALSE(effectOf(dialog));
        }
        // The dialog must have arrived first, so that leaving is measured from full size and not
        // from a half-grown card.
        ASSERT_TRUE(settles(dialog));
        EXPECT_FALSE(dialog->testAttribute(Qt::WA_TransparentForMouseEvents));

        c.close();
        EXPECT_TRUE(dialog->isVisible()) << "it fades out";
        EXPECT_TRUE(Transition::isLeaving(dialog));
        ASSERT_TRUE(effectOf(dialog));
        EXPECT_EQ(effectOf(dialog)->scale(), 1.0) << "leaving, it keeps its size";
        EXPECT_TRUE(dialog->testAttribute(Qt::WA_TransparentForMouseEvents))
            << "a press on the panel right after it closed is not lost";
        ASSERT_TRUE(goes(dialog));
        // The flag must not outlast the fade: a widget shown again with it still set would ignore
        // the mouse.
        EXPECT_FALSE(dialog->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_FALSE(effectOf(dialog));
    }
}

TEST_F(PanelMotion, ADialogCalledBackWhileItFadesComesBackWhole)
{
    view->saveFlow().presentSaveDialog();
    ASSERT_TRUE(settles(view->saveLayer()));
    view->saveFlow().dismissSaveDialog();
    ASSERT_TRUE(Transition::isLeaving(view->saveLayer()));

    // No wait since the dismissal, so the fade is still under way. The later wait leaves time for
    // a leftover hide from that fade to strike, which the visibility check would catch.
    view->saveFlow().presentSaveDialog();
    EXPECT_FALSE(Transition::isLeaving(view->saveLayer()));
    EXPECT_FALSE(view->saveLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_TRUE(settles(view->saveLayer()));
    EXPECT_TRUE(view->saveLayer()->isVisible());
    EXPECT_TRUE(view->saveLayer()->findChild<QLineEdit*>()) << "with a name field to type in";
}

TEST_F(PanelMotion, TheSelectionBarMovesInFromTheBottomEdgeAndBackOutToIt)
{
    BoardItemRow* row = view->itemList()->rows().first();
    QTest::mouseClick(row, Qt::LeftButton, Qt::ControlModifier, row->rect().center());
    MultiSelectBar* bar = view->selectionBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(effectOf(bar));
    // Qt's y grows downwards, so a positive offset is below the final place.
    EXPECT_GT(effectOf(bar)->offset().y(), 0) << "below its place";
    EXPECT_EQ(effectOf(bar)->offset().x(), 0);
    EXPECT_EQ(effectOf(bar)->scale(), 1.0) << "it moves rather than grows";
    ASSERT_TRUE(settles(bar));

    QTest::mouseClick(bar->leftButton(), Qt::LeftButton, {}, bar->leftButton()->rect().center());
    ASSERT_TRUE(Transition::isLeaving(bar));
    EXPECT_EQ(effectOf(bar)->shift().x(), 0);
    EXPECT_GT(effectOf(bar)->shift().y(), 0) << "out through the bottom edge";
    ASSERT_TRUE(goes(bar));
}

} // namespace

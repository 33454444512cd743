// The picker's motion: elements that come with a state grow from 96 % as
// they fade in, rows light up and go dark with the pointer while their
// buttons come and go, the panel floats on a soft shadow where a compositor
// shows it, and a desktop with its animations turned off gets every change
// at once.
#include "PickerViewFixture.h"
#include "ui/TransitionEffect.h"
#include "ui/Motion.h"
#include "picker/PickerFooter.h"
#include "picker/PickerGeometry.h"
#include "picker/PickerSelectionBar.h"
#include "picker/RowHoverFades.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class PickerMotionTest : public ::testing::Test, protected PickerViewFixture {
protected:
    void TearDown() override { Motion::setAnimationsOff(false); }

    TransitionEffect* effectOf(QWidget* widget) const { return qobject_cast<TransitionEffect*>(widget->graphicsEffect()); }
};

TEST_F(PickerMotionTest, TheSelectionBarAndTheFooterGrowFromNinetySixPercentAsTheyFadeIn)
{
    timings.view.barInMs = 400;
    makePicker();
    store->setItems(texts(3));
    open();

    model().toggleSelection(store->items().at(0).id);
    QWidget* bar = view().selectionBar();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(view().footer()->isHidden()) << "the footer leaves at once, so the two never stack";
    TransitionEffect* effect = effectOf(bar);
    ASSERT_TRUE(effect);
    EXPECT_LT(effect->opacity(), 0.5);
    EXPECT_NEAR(effect->scale(), TransitionEffect::startScale, 0.02);
    EXPECT_TRUE(waitUntil([&] { return effectOf(bar) == nullptr; }, 30000)) << "whole, and plain again";

    model().toggleSelection(store->items().at(0).id);
    TransitionEffect* footerEffect = effectOf(view().footer());
    ASSERT_TRUE(footerEffect);
    EXPECT_LT(footerEffect->scale(), 1.0);
    EXPECT_TRUE(waitUntil([&] { return effectOf(view().footer()) == nullptr; }, 30000));
}

TEST_F(PickerMotionTest, ARowLightsUpAndGoesDarkWithThePointerItsButtonsGrowingInAndFadingOut)
{
    timings.view.list.hoverInMs = 400;
    // The light goes long after the buttons, so that a busy machine's late
    // turn of the event loop cannot skip past the moment between the two.
    timings.view.list.hoverOutMs = 2000;
    timings.view.list.buttonsOutMs = 150;
    makePicker();
    store->setItems(texts(3));
    store->setQuickPins({pin(QStringLiteral("pinned"))});
    open();
    RowHoverFades& fades = list().hoverFades();

    for (const QString& text : {QStringLiteral("item 1"), QStringLiteral("pinned")}) {
        SCOPED_TRACE(text.toStdString());
        const int row = rowOf(text);
        const QUuid id = list().listModel().entry(row)->row->rowId();
        hover(row);
        std::optional<RowHoverFades::Look> look = fades.look(id);
        ASSERT_TRUE(look);
        EXPECT_LT(look->background, 0.5) << "lights up over time";
        EXPECT_LT(look->buttonScale, 1.0) << "the buttons grow";
        render(); // drawn in between without a fault
        ASSERT_TRUE(waitUntil([&] { return !fades.look(id); }, 30000));

        moveTo(QPoint(5, list().viewport()->height() - 2)); // below the rows
        look = fades.look(id);
        ASSERT_TRUE(look) << "goes dark over time";
        EXPECT_EQ(look->buttonScale, 1.0) << "leaving buttons only fade";
        ASSERT_TRUE(waitUntil([&] {
            const auto now = fades.look(id);
            return now && now->buttons == 0.0;
        }, 30000));
        EXPECT_GT(fades.look(id)->background, 0.0) << "the buttons are gone before the light";
        render();
        ASSERT_TRUE(waitUntil([&] { return !fades.look(id); }, 30000));
    }
}

TEST_F(PickerMotionTest, ThePanelFloatsOnASoftShadowWhereACompositorShowsIt)
{
    compositor.setCompositing(true);
    store->setItems(texts(3));
    open();
    const QRect window = picker->window()->frameGeometry();
    const QRect panel(view().mapToGlobal(QPoint(0, 0)), view().size());
    const QRect expected = PickerGeometry::frameFor(QGuiApplication::primaryScreen()->availableGeometry(), 3);
    EXPECT_EQ(panel, expected) << "the panel keeps its place and size";
    EXPECT_GT(window.bottom() - panel.bottom(), window.top() - panel.top()) << "more room below: the shadow falls down";
    EXPECT_GE(panel.left() - window.left(), 16);

    // Below the panel: a faint dark shade, fading away from it.
    const QImage image = render();
    const QPoint under = panel.bottomLeft() - window.topLeft() + QPoint(panel.width() / 2, 6);
    const QPoint further = under + QPoint(0, 14);
    const int near = qAlpha(image.pixel(under * 2));
    const int far = qAlpha(image.pixel(further * 2));
    EXPECT_GT(near, 10);
    EXPECT_LT(near, 80) << "15 % black at most";
    EXPECT_LT(far, near);

    // A click on the shadow is a click outside the picker.
    pointer.press(1, panel.bottomLeft() + QPoint(panel.width() / 2, 10));
    EXPECT_FALSE(PickerWindow::isOnScreen());
    EXPECT_TRUE(waitUntil([&] { return !picker->window()->isVisible(); }, 30000));

    // Without a compositor: the window is the panel itself.
    compositor.setCompositing(false);
    open();
    EXPECT_EQ(picker->window()->frameGeometry(), expected);
}

TEST_F(PickerMotionTest, WithTheDesktopsAnimationsOffEveryChangeIsAtOnce)
{
    Motion::setAnimationsOff(true);
    timings.view.barInMs = 400;
    timings.view.list.hoverInMs = 400;
    timings.fade = std::chrono::milliseconds(400);
    compositor.setCompositing(true);
    makePicker();
    store->setItems(texts(40));
    open();
    EXPECT_EQ(picker->window()->windowOpacity(), 1.0) << "no fade in";

    hover(rowOf(QStringLiteral("item 2")));
    EXPECT_FALSE(list().hoverFades().isFading());
    model().toggleSelection(store->items().at(0).id);
    EXPECT_EQ(view().selectionBar()->graphicsEffect(), nullptr);
    list().scrollToEntry(rowOf(QStringLiteral("item 30")), QAbstractItemView::PositionAtTop, 300);
    EXPECT_FALSE(list().isScrollAnimating());
    EXPECT_EQ(list().entryRect(rowOf(QStringLiteral("item 30"))).top(), 0);
}

} // namespace

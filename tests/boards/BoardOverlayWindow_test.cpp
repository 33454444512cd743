// The board panel's controller, offscreen: every way the panel goes runs
// the board's own close. The window manager's close (Alt+F4) asks before
// unsaved work is lost, as the panel's close button does; a panel gone by
// any other path ends the board keys with it, so that they never paste
// from a board nobody sees; and the answer the keyboard thread reads
// follows the panel on and off the screen.
#include "BoardFixture.h"
#include "boards/BoardAssetThumbnail.h"
#include "boards/BoardSaveFlow.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/ui/BoardOverlayWindow.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "ui/KeyboardOwner.h"
#include "ui/Motion.h"

#include <QPointer>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class BoardOverlayWindowTest : public BoardFixture {
protected:
    void SetUp() override
    {
        Motion::setAnimationsOff(true);
        defaults.set(BoardItemListView::hintSeenKey, true);
        BoardOverlayWindow::Services s;
        s.defaults = &defaults;
        s.frontApplication = &front;
        s.keyboard = &keyboard;
        s.store = store.get();
        s.session = session.get();
        s.library = library.get();
        s.thumbnails = &BoardAssetThumbnail::shared();
        controller().setServices(s);
    }
    void TearDown() override
    {
        controller().release();
        Motion::setAnimationsOff(false);
    }

    static BoardOverlayWindow& controller() { return BoardOverlayWindow::shared(); }
    FocusableBoardPanel* panel() const { return controller().window(); }
    bool panelOnScreen() const { return panel() && panel()->isVisible(); }

    // The board open in the panel, its keys on.
    void openPanel()
    {
        session->start();
        controller().show();
        ASSERT_TRUE(panel() && controller().view());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel(), patienceMs));
        ASSERT_TRUE(panelOnScreen());
    }

    // Gone for good: no panel, no board keys, nothing on screen; the
    // board's items stay in the session.
    void expectGone(int items)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(panel());
        EXPECT_FALSE(session->isActive()) << "the board keys outlive the panel";
        EXPECT_FALSE(panelOnScreen());
        EXPECT_EQ(session->items().size(), items);
    }

    KeyboardOwner keyboard{&front};
};

TEST_F(BoardOverlayWindowTest, APanelGoneByAnyPathEndsTheBoardKeys)
{
    const Board saved = addBoard("Replies", {textItem("first"), textItem("second")});
    const struct {
        const char* how;
        std::function<void()> go;
    } ways[] = {
        {"the window manager's close", [this] { panel()->close(); }},
        {"a hide from elsewhere", [this] { panel()->hide(); }},
        {"deleted from elsewhere", [this] { delete panel(); }},
        {"its own close", [this] { controller().view()->attemptClose(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        session->loadFromBoard(saved); // nothing unsaved: nothing to ask
        openPanel();
        const qsizetype stops = log().count(QStringLiteral("BOARD_STOP"));
        way.go();
        expectGone(2);
        EXPECT_EQ(log().count(QStringLiteral("BOARD_STOP")), stops + 1);
    }
    // And it opens again as ever.
    openPanel();
    EXPECT_TRUE(session->isActive());
}

// Unsaved work: the manager's close asks first. Cancel keeps the panel and
// its board keys; Discard closes both.
TEST_F(BoardOverlayWindowTest, TheWindowManagersCloseAsksBeforeUnsavedWorkIsLost)
{
    session->addItems({"draft one", "draft two"});
    openPanel();
    const QPointer<FocusableBoardPanel> shown = panel();
    BoardSaveFlow& flow = controller().view()->saveFlow();

    shown->close();
    EXPECT_EQ(flow.step(), BoardSaveFlow::Step::closeConfirm);
    EXPECT_TRUE(shown && shown->isVisible());
    EXPECT_TRUE(panelOnScreen());
    EXPECT_TRUE(session->isActive());

    flow.dismissConfirm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel(), shown.data());
    EXPECT_TRUE(shown && shown->isVisible());
    EXPECT_TRUE(session->isActive());

    shown->close();
    ASSERT_EQ(flow.step(), BoardSaveFlow::Step::closeConfirm);
    flow.confirmDiscard();
    expectGone(0);
}

} // namespace

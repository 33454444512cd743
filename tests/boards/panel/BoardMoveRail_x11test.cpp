// On a real X server, a board row dragged by the mouse onto the card of
// another board in the panel's rail: a plain drop asks Move or Copy, a drop
// with Ctrl held copies at once, the keys read from the keyboard itself
// while Qt's drag loop has them.
#include "../PanelViewFixture.h"
#include "XvfbServer.h"
#include "boards/BoardDragMode.h"
#include "boards/panel/BoardDragRail.h"
#include "boards/panel/MoveOrCopyChoiceCard.h"
#include "boards/panel/TargetBoardCard.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/panel/FocusableBoardPanel.h"

#include <QApplication>
#include <QTimer>
#include <QLabel>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class MoveRailX11 : public PanelViewFixture {
protected:
    void SetUp() override
    {
        PanelViewFixture::SetUp();
        home = addBoard("Home", {textItem("already home")});
        work.id = QUuid::createUuid();
        work.name = "Work";
        work.items = {textItem("first"), textItem("second")};
        work.createdAt = work.updatedAt = clock.now();
        library->addNewBoard(work);
        session->loadFromBoard(work);
        session->start();

        buildView();
        panel->setGeometry(200, 150, 520, 480);
        panel->show();
        ASSERT_TRUE(waitUntil([&] { return panel->isVisible() && view->itemList()->rows().size() == 2; }));
        ASSERT_TRUE(waitUntil([&] { return onScreen(panel.get(), {}) != QPoint(); }));
    }
    // Where a point of a widget is on the screen, as the X server has the
    // panel's window (Qt may not know where the window manager put it).
    QPoint onScreen(QWidget* widget, const QPoint& local) const
    {
        const QByteArray out = runTool(QStringLiteral("xdotool"),
                                       {"getwindowgeometry", "--shell", QString::number(panel->winId())});
        QPoint origin;
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("X="))
                origin.setX(line.mid(2).toInt());
            else if (line.startsWith("Y="))
                origin.setY(line.mid(2).toInt());
        }
        return origin + widget->mapTo(panel.get(), local);
    }

    // Presses on the first row and drags; once the rail shows, the pointer
    // goes on to the Home card (Ctrl then held when asked), nudged until the
    // card lights up for the drop (and shows the copy badge when Ctrl is
    // held), and lets go there. The steps run on a timer: Qt's drag holds
    // the event loop while it lasts. Ctrl is let go once the drop is in.
    void dragFirstRowToHome(bool holdCtrl)
    {
        const auto xdotool = [](const QStringList& args) { runTool(QStringLiteral("xdotool"), args); };
        const auto moveTo = [&](const QPoint& at) {
            xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        };
        BoardItemRow* row = view->itemList()->rows().first();
        const QPoint from = onScreen(row, QPoint(row->width() / 2, row->height() / 2));
        bool released = false;
        bool ctrlDown = false;
        int nudges = 0;
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (!view->dragMode().isDraggingItems() || view->dragRail()->cards().isEmpty())
                return;
            if (holdCtrl && !ctrlDown) {
                xdotool({"keydown", "ctrl"});
                ctrlDown = true;
            }
            TargetBoardCard* card = view->dragRail()->cards().first();
            if (card->isTargeted() && (!holdCtrl || card->isCopyHeld())) {
                steps.stop();
                xdotool({"mouseup", "1"});
                released = true;
                return;
            }
            // Where the card is now: the rail may still be sliding in.
            moveTo(onScreen(card, card->rect().center()) + QPoint(nudges % 2, 0));
            ++nudges;
        });
        moveTo(from);
        xdotool({"mousedown", "1"});
        // A few steps past the threshold, as a hand starts a drag.
        moveTo(from + QPoint(15, 0));
        moveTo(from + QPoint(40, 10));
        moveTo(from + QPoint(60, 20));
        steps.start(50);
        EXPECT_TRUE(waitUntil([&] { return released; }, 60000)) << "the rail never showed";
        EXPECT_TRUE(waitUntil([&] { return !view->dragRail()->isVisible(); }, 60000));
        steps.stop();
        if (!released)
            xdotool({"mouseup", "1"});
        if (ctrlDown)
            xdotool({"keyup", "ctrl"});
    }

    Board home;
    Board work;
};

TEST_F(MoveRailX11, APlainDropAsksAndMoveMovesWhileCtrlCopiesAtOnce)
{
    dragFirstRowToHome(false);
    MoveOrCopyChoiceDialog* question = view->moveOrCopyDialog();
    ASSERT_TRUE(waitUntil([&] { return question->isVisible() && question->card(); }, 60000));
    EXPECT_EQ(question->card()->titleLabel()->text(), QStringLiteral("Move to \u201CHome\u201D?"));
    EXPECT_TRUE(toasts.isEmpty());
    ChoiceButton* move = question->card()->moveButton();
    const QPoint at = onScreen(move, move->rect().center());
    runTool(QStringLiteral("xdotool"), {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }, 60000));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Moved 1 item to \u201CHome\u201D")});
    EXPECT_EQ(session->items().size(), 1);
    EXPECT_EQ(library->board(home.id)->items.last().content, "first");

    toasts.clear();
    dragFirstRowToHome(true);
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }, 60000));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Copied 1 item to \u201CHome\u201D")});
    EXPECT_FALSE(question->isVisible());
    EXPECT_EQ(session->items().size(), 1);
    EXPECT_EQ(library->board(home.id)->items.last().content, "second");
}

} // namespace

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
#include "boards/ui/FocusableBoardPanel.h"

#include <QApplication>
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
    // goes on to the Home card (Ctrl held when asked) and lets go there.
    void dragFirstRowToHome(bool holdCtrl)
    {
        BoardItemRow* row = view->itemList()->rows().first();
        const QPoint from = onScreen(row, QPoint(row->width() / 2, row->height() / 2));
        std::unique_ptr<ForeignClient> finish;
        const auto connection = QObject::connect(&view->dragMode(), &BoardDragMode::draggingChanged, [&](bool on) {
            if (!on || finish || view->dragRail()->cards().isEmpty())
                return;
            TargetBoardCard* card = view->dragRail()->cards().first();
            // Where the card comes to rest once the rail has slid in.
            const QPoint at = onScreen(view, BoardDragRail::placement(view->size()).topLeft() + card->geometry().center());
            QStringList script;
            if (holdCtrl)
                script << "keydown" << "ctrl" << "sleep" << "0.3";
            script << "mousemove" << QString::number(at.x() - 20) << QString::number(at.y()) << "sleep" << "0.3"
                   << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep" << "0.4"
                   << "mouseup" << "1";
            if (holdCtrl)
                script << "sleep" << "0.3" << "keyup" << "ctrl";
            finish = std::make_unique<ForeignClient>(QStringLiteral("xdotool"), script);
        });
        ForeignClient start(QStringLiteral("xdotool"),
                            {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
                             "sleep", "0.1", "mousemove", QString::number(from.x() + 15), QString::number(from.y()),
                             "sleep", "0.1", "mousemove", QString::number(from.x() + 40), QString::number(from.y() + 10),
                             "sleep", "0.1", "mousemove", QString::number(from.x() + 60), QString::number(from.y() + 20)});
        EXPECT_TRUE(waitUntil([&] { return finish && !finish->running(); }, 30000)) << "the rail never showed";
        EXPECT_TRUE(waitUntil([&] { return !view->dragRail()->isVisible(); }, 10000));
        QObject::disconnect(connection);
    }

    Board home;
    Board work;
};

TEST_F(MoveRailX11, APlainDropAsksAndMoveMovesWhileCtrlCopiesAtOnce)
{
    dragFirstRowToHome(false);
    MoveOrCopyChoiceDialog* question = view->moveOrCopyDialog();
    ASSERT_TRUE(waitUntil([&] { return question->isVisible() && question->card(); }, 10000));
    EXPECT_EQ(question->card()->titleLabel()->text(), QStringLiteral("Move to \u201CHome\u201D?"));
    EXPECT_TRUE(toasts.isEmpty());
    ChoiceButton* move = question->card()->moveButton();
    const QPoint at = onScreen(move, move->rect().center());
    runTool(QStringLiteral("xdotool"), {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }, 10000));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Moved 1 item to \u201CHome\u201D")});
    EXPECT_EQ(session->items().size(), 1);
    EXPECT_EQ(library->board(home.id)->items.last().content, "first");

    toasts.clear();
    dragFirstRowToHome(true);
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }, 10000));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Copied 1 item to \u201CHome\u201D")});
    EXPECT_FALSE(question->isVisible());
    EXPECT_EQ(session->items().size(), 1);
    EXPECT_EQ(library->board(home.id)->items.last().content, "second");
}

} // namespace

// On a real X server, a board row dragged into another program gives that
// program the item's text, or its file as a file list, offered as a copy;
// the panel's private reorder type never leaves the process.
#include "../BoardFixture.h"
#include "boards/panel/BoardItemRow.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class BoardRowDragOut : public BoardFixture {
protected:
    // Drags from `from` to the middle of the drop target and returns what
    // it printed about the drop.
    QByteArray dragTo(const QPoint& from, ForeignClient& target, QByteArray& out)
    {
        const QPoint to(600 + 200, 100 + 150);
        const QStringList script = {
            "mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
            "mousemove", QString::number(from.x() + 15), QString::number(from.y()), "sleep", "0.2",
            "mousemove", QString::number(from.x() + 40), QString::number(from.y() + 5), "sleep", "0.2",
            "mousemove", QString::number(to.x()), QString::number(to.y()), "sleep", "0.4",
            "mousemove", QString::number(to.x() + 5), QString::number(to.y() + 5), "sleep", "0.4",
            "mouseup", "1"};
        ForeignClient pointer(QStringLiteral("xdotool"), script);
        const qsizetype start = out.size();
        EXPECT_TRUE(waitUntil([&] {
            out += target.process().readAllStandardOutput();
            return out.indexOf("end\n", start) >= 0;
        }, 20000)) << out.constData();
        return out.mid(start);
    }
};

TEST_F(BoardRowDragOut, TextGoesAsTextAndAFileAsAFileList)
{
    BoardItem image = assetItem(session->workingBoardId(), BoardItemType::image, "png", pngBytes());
    session->setItems({textItem("hello from the board"), image});

    ForeignClient target(helperPath(QStringLiteral("qvdroptarget")),
                         {QStringLiteral("--at"), QStringLiteral("600"), QStringLiteral("100")}, {}, true);
    QByteArray out;
    ASSERT_TRUE(readOutputUntil(target.process(), out, "ready"));
    runTool(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--name", "qvdroptarget"});

    QWidget window;
    window.setWindowTitle(QStringLiteral("rows"));
    auto* layout = new QVBoxLayout(&window);
    QList<BoardItemRow*> rows;
    for (int i = 0; i < session->items().size(); ++i) {
        BoardItemRow::Services services;
        services.session = session.get();
        rows << new BoardItemRow(session->items().at(i), i, services, &window);
        layout->addWidget(rows.last());
    }
    window.resize(420, 160);
    window.move(40, 100);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible() && rows[1]->mapToGlobal(QPoint(0, 0)).y() > 0; }));
    runTool(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--name", "^rows$"});

    const auto spot = [](BoardItemRow* row) { return row->mapToGlobal(QPoint(4, row->height() / 2)); };

    QByteArray drop = dragTo(spot(rows[0]), target, out);
    EXPECT_TRUE(drop.contains("text hello from the board\n")) << drop.constData();
    EXPECT_TRUE(drop.contains("drop copy\n")) << drop.constData();
    EXPECT_FALSE(drop.contains("x-quorvane")) << drop.constData();

    drop = dragTo(spot(rows[1]), target, out);
    const QByteArray url = QUrl::fromLocalFile(*session->assetPath(image)).toString().toUtf8();
    EXPECT_TRUE(drop.contains("text/uri-list")) << drop.constData();
    EXPECT_TRUE(drop.contains("url " + url + "\n")) << drop.constData();
    EXPECT_FALSE(drop.contains("x-quorvane")) << drop.constData();
    // Copied, never moved: the file is still in the board's folder.
    EXPECT_TRUE(QFile::exists(*session->assetPath(image)));
}

} // namespace

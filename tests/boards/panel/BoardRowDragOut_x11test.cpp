// On a real X server, a board row dragged into another program gives that
// program the item's text, or its file as a file list, offered as a copy;
// the panel's private reorder type never leaves the process.
#include "../BoardFixture.h"
#include "boards/BoardAssetThumbnail.h"
#include "boards/panel/BoardItemRow.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::test;

namespace {

void xdotool(const QStringList& args)
{
    runTool(QStringLiteral("xdotool"), args);
}

void moveTo(const QPoint& at)
{
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
}

class BoardRowDragOut : public BoardFixture {
protected:
    // Drags from `from` to the middle of the drop target, as a hand does,
    // and returns what the target printed about the drop: the button goes
    // down on the row, the pointer goes over the target, nudged until the
    // target says the drop is taken there, and the button goes up. The
    // steps run on a timer: Qt's drag holds the event loop while it lasts.
    QByteArray dragTo(const QPoint& from, ForeignClient& target, QByteArray& out)
    {
        const QPoint to(600 + 200, 100 + 150);
        const qsizetype start = out.size();
        const auto said = [&] {
            out += target.process().readAllStandardOutput();
            return out.mid(start);
        };
        bool released = false;
        int nudges = 0;
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (said().contains("over\n")) {
                steps.stop();
                xdotool({"mouseup", "1"});
                released = true;
                return;
            }
            moveTo(to + QPoint(nudges % 2, 0));
            ++nudges;
        });
        moveTo(from);
        xdotool({"mousedown", "1"});
        // A few steps past the threshold, as a hand starts a drag.
        moveTo(from + QPoint(15, 0));
        moveTo(from + QPoint(40, 5));
        steps.start(50);
        EXPECT_TRUE(waitUntil([&] { return said().contains("end\n"); }, 60000)) << out.constData();
        steps.stop();
        if (!released)
            xdotool({"mouseup", "1"});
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
        services.thumbnails = &BoardAssetThumbnail::shared();
        rows << new BoardItemRow(session->items().at(i), i, services, &window);
        layout->addWidget(rows.last());
    }
    window.resize(420, 160);
    window.move(40, 100);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible() && rows[1]->mapToGlobal(QPoint(0, 0)).y() > 0; }, 60000));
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

// The open picker on a real X server, one history item of every kind in
// it, as the server shows it in light and in dark. With QUORVANE_SHOT_DIR
// set the screen grabs are written there as PNG files for a person to look
// at.
#include "ItemKindSamples.h"
#include "PickerViewFixture.h"
#include "ui/Theme.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class PickerScreenshotsX11 : public ::testing::Test, protected PickerViewFixture {
protected:
    void TearDown() override { Theme::apply(Appearance::system); }

    // What the X server shows where the picker is.
    QImage grab() const
    {
        QWidget* w = picker->window();
        const QRect frame(w->mapToGlobal(QPoint(0, 0)), w->size());
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    static int countNear(const QImage& image, const QRect& area, QColor colour)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                        + std::abs(c.blue() - colour.blue())
                    < 24)
                    ++count;
            }
        return count;
    }

    // The picture once what was asked of the widgets is painted: the
    // paints run as the event loop turns, and the picture stops changing
    // once none is left.
    QImage settledGrab() const
    {
        QCoreApplication::processEvents();
        QImage before = grab();
        QImage now;
        waitUntil([&] {
            QCoreApplication::processEvents();
            now = grab();
            const bool same = now == before;
            before = now;
            return same;
        }, 60000);
        return now;
    }

    // The area of list row `row` in the grab.
    QRect rowArea(int row) const
    {
        const QRect entry = list().entryRect(row);
        return QRect(list().viewport()->mapTo(picker->window(), entry.topLeft()), entry.size());
    }
};

TEST_F(PickerScreenshotsX11, OneItemOfEachKindAsTheServerShowsIt)
{
    store->setItems(oneItemOfEachKind(clock.now(), QDir(dir.path())));
    store->setQuickPins({});
    store->setPinnedItems({});
    const QString shots = qEnvironmentVariable("QUORVANE_SHOT_DIR");

    QList<QImage> grabs;
    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        Theme::apply(mode);
        open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker->window(), 60000));
        ASSERT_TRUE(waitUntil([&] { return picker->window()->windowOpacity() >= 1.0; }));
        hover(rowOf(QStringLiteral("https://example.org/docs/getting-started")));
        QImage top = settledGrab();

        // The picture's sun shows in the image row's thumbnail; the code
        // block's ground sets the code row apart from the plain text row.
        const int imageRow = rowOf(QStringLiteral("Image \u2014 480 \u00D7 320"));
        ASSERT_GE(imageRow, 0);
        list().scrollToEntry(imageRow, QAbstractItemView::PositionAtCenter, 0);
        QImage middle;
        EXPECT_TRUE(waitUntil([&] {
            middle = settledGrab();
            return countNear(middle, rowArea(imageRow), QColor(255, 230, 120)) > 40;
        }, 60000)) << "the thumbnail is drawn";

        const int last = list().listModel().rowCount() - 1;
        list().scrollToEntry(last, QAbstractItemView::PositionAtBottom, 0);
        hover(last);
        const QImage bottom = settledGrab();

        if (!shots.isEmpty()) {
            QImage all(top.width() * 3, top.height(), QImage::Format_RGB32);
            all.fill(Qt::black);
            QPainter painter(&all);
            painter.drawImage(0, 0, top);
            painter.drawImage(top.width(), 0, middle);
            painter.drawImage(top.width() * 2, 0, bottom);
            painter.end();
            QDir().mkpath(shots);
            EXPECT_TRUE(all.save(QDir(shots).filePath(QStringLiteral("picker-kinds-x11-") + rawValue(mode)
                                                      + QStringLiteral(".png"))));
        }
        grabs.append(top);
        picker->hidePicker();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(grabs.size(), 2);
    const QColor lightGround = grabs[0].pixelColor(grabs[0].width() / 2, grabs[0].height() - 40);
    const QColor darkGround = grabs[1].pixelColor(grabs[1].width() / 2, grabs[1].height() - 40);
    EXPECT_GT(lightGround.lightness(), 128);
    EXPECT_LT(darkGround.lightness(), 128);
}

} // namespace

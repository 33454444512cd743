// Which screen the picker opens on when there are two: the one of the
// window a pick will be pasted into, else the one under the pointer.
#include "PickerViewFixture.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Two screens side by side for the whole program, laid out before the
// application starts (see main_offscreen.cpp).
const bool kTwoScreens = [] {
    // Static, so the folder and the file in it outlive this lambda: the path is handed on through
    // the environment and read only later, when the application starts.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The right screen begins at x 1920, where the left one ends, so x 0 to 1919 is left and 1920
    // to 3199 is right.
    file.write(R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "right", "x": 1920, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    // Closing flushes the buffered text to disk before the path is made known.
    file.close();
    qputenv("QUORVANE_TEST_OFFSCREEN_CONFIG", path.toLocal8Bit());
    return true;
}();

// Null when no screen has that name; SetUp stops the test in that case.
QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

class PickerScreensTest : public ::testing::Test, protected PickerViewFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kTwoScreens);
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        left = screenNamed(QStringLiteral("left"));
        right = screenNamed(QStringLiteral("right"));
        ASSERT_TRUE(left && right);
    }

    // The front app must be set before opening. An empty rectangle stands for an app whose window
    // position is unknown.
    void openOver(const QRect& windowGeometry)
    {
        FrontApp app{4242, QStringLiteral("Editor"), QStringLiteral("Editor"), QStringLiteral("editor"), 7};
        app.geometry = windowGeometry;
        front.setFrontmost(app);
        open();
    }
    QRect frame() const { return picker->window()->frameGeometry(); }

    QScreen* left = nullptr;
    QScreen* right = nullptr;
};

TEST_F(PickerScreensTest, OpensCentredOnTheScreenOfTheWindowItPastesInto)
{
    // The pointer waits on the other screen, so only the window's position can give the expected
    // result.
    QCursor::setPos(left->geometry().center());
    openOver(QRect(2200, 300, 600, 400));
    EXPECT_EQ(frame().center().x(), right->availableGeometry().center().x());
    EXPECT_TRUE(right->availableGeometry().contains(frame()));

    picker->hidePicker();
    QCursor::setPos(right->geometry().center());
    openOver(QRect(100, 100, 800, 600));
    EXPECT_TRUE(left->availableGeometry().contains(frame())) << "the window decides, not the pointer";

    // Mostly on the right screen: the right one.
    picker->hidePicker();
    // From x 1800 to 2599: 120 columns lie on the left screen and 680 on the right.
    openOver(QRect(1800, 200, 800, 600));
    EXPECT_TRUE(right->availableGeometry().contains(frame()));
}

TEST_F(PickerScreensTest, WithoutAKnownWindowItOpensWhereThePointerIs)
{
    QCursor::setPos(right->geometry().center() + QPoint(100, 50));
    openOver(QRect());
    EXPECT_TRUE(right->availableGeometry().contains(frame()));

    picker->hidePicker();
    // Now there is no front app at all, and the pointer changes screens so that the previous
    // placement cannot pass again.
    front.setFrontmost(std::nullopt);
    QCursor::setPos(left->geometry().topLeft() + QPoint(10, 10));
    open();
    EXPECT_TRUE(left->availableGeometry().contains(frame()));
}

} // namespace

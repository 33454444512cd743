// Where the board panel opens, how its frame is remembered, and how its
// handles resize it: the opposite edge stays, the minimum holds.
#include "boards/BoardPanelFrame.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <limits>

using namespace quorvane;

namespace {

// In these expectations the screen bounds a stored frame, while the work area places the default
// one.
const QList<QRect> kScreen{QRect(0, 0, 1440, 900)};
// The top 25 pixels are kept out of the work area, which still reaches the screen's bottom at 900.
const QRect kWorkArea(0, 25, 1440, 875);

// The default is 510 x 540 with a margin of 20 from the top and right edges: x = 1440 - 510 - 20 =
// 910, y = 25 + 20 = 45.
TEST(BoardPanelFrame, NothingStoredOpensInTheTopRightCornerOfTheWorkArea)
{
    UserDefaults defaults;
    EXPECT_EQ(BoardPanelFrame::initialFrame(defaults, kScreen, kWorkArea), QRect(910, 45, 510, 540));
    // Without a screen the stand-in area is 1440 x 900 at the origin.
    EXPECT_EQ(BoardPanelFrame::initialFrame(defaults, {}, std::nullopt), QRect(910, 20, 510, 540));
}

// The size is cut to the screen first, then the frame is moved by the least that brings it inside.
// At x 910 a width of 735 would end at 1645, so x becomes 1440 - 735 = 705. A frame that touches
// no screen counts as not stored.
TEST(BoardPanelFrame, StoredFrameComesBackWhollyOnTheScreenItTouchesMost)
{
    const QRect defaultFrame(910, 45, 510, 540);
    // Side by side, so a frame can straddle x = 1440. From 1400, a width of 600 has 40 on the
    // first screen and 560 on the second, which wins; from 1000 it is 440 against 160, and the
    // first wins.
    const QList<QRect> twoScreens{QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080)};
    struct Case {
        const char* name;
        QList<QRect> screens;
        QRect stored;
        QRect opened;
    };
    // The limit is the full screen, not the work area: a frame from above comes back to y = 0, not
    // 25. The resize minimum isn't applied on opening either, so 300 x 200 stays as stored.
    const Case cases[] = {
        {"inside, unchanged", kScreen, QRect(100, 100, 600, 700), QRect(100, 100, 600, 700)},
        {"smaller than the minimum, unchanged", kScreen, QRect(100, 100, 300, 200), QRect(100, 100, 300, 200)},
        {"past the right edge, moved in", kScreen, QRect(910, 45, 735, 540), QRect(705, 45, 735, 540)},
        {"one corner on the screen", kScreen, QRect(1400, 860, 600, 700), QRect(840, 200, 600, 700)},
        {"above and left of it", kScreen, QRect(-300, -40, 600, 700), QRect(0, 0, 600, 700)},
        {"larger than the screen, cut down", kScreen, QRect(100, -50, 1600, 1200), QRect(0, 0, 1440, 900)},
        {"mostly on the second screen", twoScreens, QRect(1400, 100, 600, 700), QRect(1440, 100, 600, 700)},
        {"mostly on the first screen", twoScreens, QRect(1000, 100, 600, 700), QRect(840, 100, 600, 700)},
        {"off every screen", kScreen, QRect(3000, 3000, 600, 700), defaultFrame},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case, so that no frame carries over from the one before.
        UserDefaults defaults;
        BoardPanelFrame::saveFrame(defaults, c.stored);
        EXPECT_EQ(BoardPanelFrame::initialFrame(defaults, c.screens, kWorkArea), c.opened) << c.name;
    }
}

TEST(BoardPanelFrame, MalformedRecordsGiveTheDefault)
{
    const QVariantMap full{{"x", 100.0}, {"y", 100.0}, {"w", 600.0}, {"h", 700.0}};
    QVariantMap noHeight = full;
    noHeight.remove("h");
    QVariantMap textValue = full;
    // Text that reads as a number still isn't accepted as one, though a QVariant would convert it.
    textValue["w"] = QStringLiteral("600");
    QVariantMap zeroWidth = full;
    zeroWidth["w"] = 0.0;
    for (const QVariant& record : {QVariant(noHeight), QVariant(textValue), QVariant(zeroWidth), QVariant(QStringLiteral("x"))}) {
        UserDefaults defaults;
        // Written straight under the key, since saveFrame takes a QRect and couldn't produce
        // records like these.
        defaults.set(BoardPanelFrame::settingsKey, record);
        EXPECT_EQ(BoardPanelFrame::initialFrame(defaults, kScreen, kWorkArea), QRect(910, 45, 510, 540));
    }
}

TEST(BoardPanelFrame, ANumberBeyondAnyScreenGivesTheDefault)
{
    // Made an int, each of these wrapped round to a place on the screen.
    const QList<std::pair<const char*, QVariant>> odd{
        {"2^62 as an integer", QVariant(qint64(4611686018427387904LL))},
        {"the largest integer", QVariant(std::numeric_limits<qint64>::max())},
        {"2^32 + 100", QVariant(qint64(4294967396LL))},
        {"1e300", QVariant(1e300)},
        {"-1e300", QVariant(-1e300)},
        {"the largest double", QVariant(std::numeric_limits<double>::max())},
        {"near the largest int", QVariant(2147483600.0)},
    };
    // One field at a time is spoiled and the other three stay valid, so the default can only come
    // from that field. Cut to 32 bits, 2^32 + 100 would be 100, a quite ordinary position.
    // 2147483600 does fit an int, but adding an offset or a size of 100 or more to it goes past
    // 2147483647.
    for (const char* key : {"x", "y", "w", "h"}) {
        for (const auto& [name, value] : odd) {
            QVariantMap record{{"x", 100.0}, {"y", 100.0}, {"w", 600.0}, {"h", 700.0}};
            record[QString::fromLatin1(key)] = value;
            UserDefaults defaults;
            defaults.set(BoardPanelFrame::settingsKey, record);
            EXPECT_EQ(BoardPanelFrame::initialFrame(defaults, kScreen, kWorkArea), QRect(910, 45, 510, 540))
                << key << " " << name;
        }
    }
}

TEST(BoardPanelFrame, SavedFrameSurvivesTheSettingsFile)
{
    // The process id keeps test runs going on at the same time out of each other's file.
    const QString path = QDir::temp().filePath(QStringLiteral("qv-frame-%1.json").arg(QCoreApplication::applicationPid()));
    QFile::remove(path);
    {
        UserDefaults defaults(path);
        BoardPanelFrame::saveFrame(defaults, QRect(120, 80, 640, 480));
        // Called after the real save, so the check below also shows that saving no frame leaves
        // the stored one in place.
        BoardPanelFrame::saveFrame(defaults, std::nullopt); // stores nothing
    }
    // The first settings object is gone by now, so the frame can only come from the file.
    UserDefaults reopened(path);
    EXPECT_EQ(BoardPanelFrame::initialFrame(reopened, kScreen, kWorkArea), QRect(120, 80, 640, 480));
    QFile::remove(path);
}

// The start frame spans x 100 to 700 and y 100 to 600, and the minimum is 510 x 300. When a left
// or top handle hits the minimum, the origin is worked out from the fixed edge: 700 - 510 = 190,
// 600 - 300 = 300.
TEST(BoardPanelFrame, ResizeKeepsTheOppositeEdgeAndStopsAtTheMinimum)
{
    const QRect start(100, 100, 600, 500);
    struct Case {
        ResizeEdge edge;
        QPoint delta;
        QRect expected;
    };
    const Case cases[] = {
        // Left handle 100 to the right: 500 wanted, the minimum 510 holds, the right edge stays.
        {ResizeEdge::left, {100, 0}, QRect(190, 100, 510, 500)},
        {ResizeEdge::left, {-50, 0}, QRect(50, 100, 650, 500)},
        {ResizeEdge::right, {40, 0}, QRect(100, 100, 640, 500)},
        {ResizeEdge::right, {-400, 0}, QRect(100, 100, 510, 500)},
        // Top handle down: lower from the top, the bottom edge stays, stops at 300.
        {ResizeEdge::top, {0, 150}, QRect(100, 250, 600, 350)},
        {ResizeEdge::top, {0, 400}, QRect(100, 300, 600, 300)},
        {ResizeEdge::bottom, {0, -400}, QRect(100, 100, 600, 300)},
        {ResizeEdge::bottom, {0, 60}, QRect(100, 100, 600, 560)},
        {ResizeEdge::topLeft, {-10, -20}, QRect(90, 80, 610, 520)},
        {ResizeEdge::topRight, {10, 500}, QRect(100, 300, 610, 300)},
        {ResizeEdge::bottomLeft, {200, 10}, QRect(190, 100, 510, 510)},
        {ResizeEdge::bottomRight, {-300, -300}, QRect(100, 100, 510, 300)},
        // Horizontal moves do nothing to the top and bottom edges.
        {ResizeEdge::top, {80, 0}, start},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoardPanelFrame::resized(c.edge, start, c.delta), c.expected) << int(c.edge);
}

// The drag asks for 460 + 1 = 461, below the minimum, so the width jumps to 510 at once.
TEST(BoardPanelFrame, FirstDragOfANarrowPanelWidensItToTheMinimum)
{
    EXPECT_EQ(BoardPanelFrame::resized(ResizeEdge::bottomRight, QRect(0, 0, 460, 540), {1, 1}).width(), 510);
}

TEST(BoardPanelFrame, GrowsDownwardsToFitItemsButNeverShrinks)
{
    // An empty board still gets a height of 116; three items bring it to 272.
    EXPECT_EQ(BoardPanelFrame::heightToFit(0, std::nullopt), 116);
    EXPECT_EQ(BoardPanelFrame::heightToFit(3, std::nullopt), 272);
    // Forty items hit the cap, 85 percent of the 900 available. With no height given the result is
    // the same, as 900 is assumed.
    EXPECT_EQ(BoardPanelFrame::heightToFit(40, 900), 765);
    EXPECT_EQ(BoardPanelFrame::heightToFit(40, std::nullopt), 765);
    // Only the height changes, from 200 to the 272 that three items need; the top left corner and
    // the width stay.
    EXPECT_EQ(BoardPanelFrame::grownToFit(QRect(10, 20, 510, 200), 3, 900), QRect(10, 20, 510, 272));
    // At 300 the panel already exceeds 272, and the empty result means there is nothing to change.
    EXPECT_FALSE(BoardPanelFrame::grownToFit(QRect(10, 20, 510, 300), 3, 900).has_value());
}

} // namespace

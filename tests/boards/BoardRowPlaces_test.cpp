// The board list's row places against a plain list of the same items: after
// every kind of change (splice, move, a search's answer, a height measured,
// every height forgotten), each question the list asks gets the answer a
// walk over the whole list would give.
#include "boards/BoardRowPlaces.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

using namespace quorvane;

namespace {

// Being non-zero, the gap makes a row counted too often or too seldom show up in every top below
// it.
constexpr int spacing = 2;

// The reference model. It caches nothing and walks its items for every answer, so it has no index
// of its own that could drift from the list.
struct Plain {
    struct Item {
        bool shown = true;
        // Minus one means not measured yet; the row then counts at the estimate.
        int height = -1;
    };
    std::vector<Item> items;

    // The mean height of rows that are both shown and measured, rounded down: 20 and 25 give 22. A
    // hidden row's height does not count, so a search can change the estimate, and with it the
    // height of every unmeasured row.
    int estimate() const
    {
        qint64 sum = 0;
        int count = 0;
        for (const Item& item : items)
            if (item.shown && item.height >= 0) {
                sum += item.height;
                ++count;
            }
        return count ? int(sum / count) : BoardRowPlaces::defaultEstimate;
    }
    std::vector<int> shownIndices() const
    {
        std::vector<int> out;
        for (int i = 0; i < int(items.size()); ++i)
            if (items[std::size_t(i)].shown)
                out.push_back(i);
        return out;
    }
    int heightOf(int i) const
    {
        const int h = items[std::size_t(i)].height;
        return h >= 0 ? h : estimate();
    }
};

// The counts are compared first, so the loops below index both sides within range. A failed ASSERT
// leaves just this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
void expectSame(const BoardRowPlaces& places, const Plain& plain)
{
    ASSERT_EQ(places.count(), int(plain.items.size()));
    const std::vector<int> shown = plain.shownIndices();
    ASSERT_EQ(places.shownCount(), int(shown.size()));
    ASSERT_EQ(places.estimate(), plain.estimate());
    // The running top of row k. With heights 30 and 50 and a spacing of 2, the tops are 0 and 32,
    // and y ends at 84.
    qint64 y = 0;
    for (int k = 0; k < int(shown.size()); ++k) {
        const int index = shown[std::size_t(k)];
        ASSERT_EQ(places.indexAt(k), index) << k;
        ASSERT_EQ(places.positionOf(index), k) << index;
        ASSERT_EQ(places.topOf(k), y) << k;
        const int height = plain.heightOf(index);
        ASSERT_EQ(places.heightOf(index), height);
        // The first and the last pixel of the row (with its spacing) are its.
        ASSERT_EQ(places.positionAt(y), k);
        // The gap belongs to the row above it: a row of height 30 at the top owns 0 to 31, and 32
        // is already the next row.
        ASSERT_EQ(places.positionAt(y + height + spacing - 1), k);
        y += height + spacing;
    }
    // No gap follows the last row, so in the example above the total is 82, not 84.
    EXPECT_EQ(places.totalHeight(), shown.empty() ? 0 : y - spacing);
    EXPECT_EQ(places.indexAt(int(shown.size())), -1);
    for (int i = 0; i < int(plain.items.size()); ++i) {
        ASSERT_EQ(places.isShown(i), plain.items[std::size_t(i)].shown) << i;
        if (!plain.items[std::size_t(i)].shown) {
            ASSERT_EQ(places.positionOf(i), -1) << i;
        }
        // Hidden items are checked too: hiding a row must not lose its measured height.
        ASSERT_EQ(places.measured(i), plain.items[std::size_t(i)].height) << i;
    }
    if (!shown.empty()) {
        EXPECT_EQ(places.positionAt(-5), 0) << "above the top: the first";
        EXPECT_EQ(places.positionAt(y + 100), int(shown.size()) - 1) << "below the end: the last";
    }
}

TEST(BoardRowPlaces, EveryChangeAnswersAsAWalkOverThePlainList)
{
    // The fixed seed repeats the same run of changes, so a failing step can be reproduced.
    QRandomGenerator random(7);
    BoardRowPlaces places(spacing);
    Plain plain;
    const auto shownBy = [](int i) { return i % 3 != 1; };
    places.reset(40, shownBy);
    for (int i = 0; i < 40; ++i)
        plain.items.push_back({shownBy(i), -1});
    ASSERT_NO_FATAL_FAILURE(expectSame(places, plain));

    // The last name is the number of operations. The random bound excludes it, so its case below
    // exists just to complete the switch.
    enum Op { spliceIn, spliceOut, spliceOver, move, measure, search, showAll, forget, opCount };
    for (int step = 0; step < 400; ++step) {
        const int n = int(plain.items.size());
        const Op op = Op(random.bounded(int(opCount)));
        SCOPED_TRACE("step " + std::to_string(step) + ", op " + std::to_string(op));
        switch (op) {
        case spliceIn:
        case spliceOut:
        case spliceOver: {
            // The bound is n + 1 because inserting at the very end is allowed.
            const int at = random.bounded(n + 1);
            // Takes away at most five items and never runs past the end: with n = 10 and at = 8
            // the result is 0, 1 or 2.
            const int removed = op == spliceIn ? 0 : random.bounded(std::min(n - at, 5) + 1);
            const int inserted = op == spliceOut ? 0 : random.bounded(1, 6);
            // The function is asked with an item's final place in the list, not its offset within
            // the batch. Mixing in the step keeps the pattern from being the same each time.
            const auto flag = [step](int i) { return (i + step) % 2 == 0; };
            places.splice(at, removed, inserted, flag);
            plain.items.erase(plain.items.begin() + at, plain.items.begin() + at + removed);
            for (int i = 0; i < inserted; ++i)
                plain.items.insert(plain.items.begin() + at + i, Plain::Item{flag(at + i), -1});
            break;
        }
        case move: {
            // There is no index to draw from an empty list. Nothing changed, so the comparison is
            // skipped as well.
            if (n == 0)
                continue;
            const int from = random.bounded(n);
            const int to = random.bounded(n);
            places.move(from, to);
            // The target is a place in the list after the item was taken out: moving 0 to 2 in a,
            // b, c, d gives b, c, a, d.
            const Plain::Item item = plain.items[std::size_t(from)];
            plain.items.erase(plain.items.begin() + from);
            plain.items.insert(plain.items.begin() + to, item);
            break;
        }
        case measure: {
            if (n == 0)
                continue;
            const int index = random.bounded(n);
            const int height = random.bounded(20, 120);
            places.setMeasured(index, height);
            plain.items[std::size_t(index)].height = height;
            break;
        }
        case search: {
            std::vector<bool> flags;
            for (int i = 0; i < n; ++i)
                flags.push_back(random.bounded(4) != 0);
            places.setShown(flags);
            for (int i = 0; i < n; ++i)
                plain.items[std::size_t(i)].shown = flags[std::size_t(i)];
            break;
        }
        case showAll:
            places.showAll();
            for (Plain::Item& item : plain.items)
                item.shown = true;
            break;
        case forget:
            // Clears in about one of ten such turns, so that measured heights can pile up between
            // clearings.
            if (random.bounded(10) != 0)
                continue;
            places.clearMeasured();
            for (Plain::Item& item : plain.items)
                item.height = -1;
            break;
        case opCount:
            break;
        }
        ASSERT_NO_FATAL_FAILURE(expectSame(places, plain));
    }
}

TEST(BoardRowPlaces, AnEmptyBoardAndOneWhoseItemsTheSearchHidesHaveNoPlaces)
{
    BoardRowPlaces places(spacing);
    // With no items to ask about, the function that tells which are shown can be left empty.
    places.reset(0, {});
    EXPECT_EQ(places.shownCount(), 0);
    EXPECT_EQ(places.totalHeight(), 0);
    // With no rows the answer is still 0, not -1, so a caller has to look at shownCount() before
    // using it.
    EXPECT_EQ(places.positionAt(10), 0);
    EXPECT_EQ(places.indexAt(0), -1);
    places.splice(0, 0, 3, [](int) { return false; });
    EXPECT_EQ(places.count(), 3);
    EXPECT_EQ(places.shownCount(), 0);
    EXPECT_EQ(places.totalHeight(), 0);
    EXPECT_EQ(places.positionOf(1), -1);
}

// A board of half a million items is built once and then changed one item
// at a time without a walk over it: the places stay right at its far end.
TEST(BoardRowPlaces, AHalfMillionItemBoardChangesOneItemAtATime)
{
    constexpr int count = 542484;
    BoardRowPlaces places(spacing);
    places.reset(count, [](int) { return true; });
    places.setMeasured(count - 1, 100);
    // Follows the measured item: removing the first item takes it from count - 1 to count - 2, and
    // moving the new first item to the end takes it to count - 3. The last splice appends behind
    // it and brings the list back to count items.
    places.splice(0, 1, 0, {});
    places.move(0, count - 2);
    places.splice(count - 1, 0, 1, [](int) { return true; });
    // Every item but the measured one counts at the estimate, which is now
    // the measured one's height.
    EXPECT_EQ(places.estimate(), 100);
    EXPECT_EQ(places.positionOf(count - 3), count - 3);
    EXPECT_EQ(places.measured(count - 3), 100) << "the measured item moved up one place";
    // The product is taken in 64 bits; here it comes to 542484 * 102 - 2 = 55333366.
    EXPECT_EQ(places.totalHeight(), qint64(count) * (100 + spacing) - spacing);
    // One pixel below a row's top must still lead back to that row.
    EXPECT_EQ(places.positionAt(places.topOf(count - 7) + 1), count - 7);
}

} // namespace

#include "platform/Clock.h"
#include "store/ClearUndoStash.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

QList<QUuid> ids(const QList<ClipboardItem>& items)
{
    QList<QUuid> out;
    for (const ClipboardItem& item : items)
        out << item.id;
    return out;
}

} // namespace

// The store deletes the set-aside pictures of what leaves the stash
// without an undo; what an undo takes back must never be announced so.
TEST(ClearUndoStashTest, OnlyItemsLeftWithoutAnUndoAreAnnouncedAsDiscarded)
{
    ManualClock clock;
    ClearUndoStash stash(clock, 10000);
    QSignalSpy discarded(&stash, &ClearUndoStash::discarded);
    const ClipboardItem a = ClipboardItem::makeText(QStringLiteral("a"));
    const ClipboardItem b = ClipboardItem::makeText(QStringLiteral("b"));

    stash.add({a});
    EXPECT_EQ(ids(stash.take()), QList<QUuid>{a.id});
    EXPECT_EQ(discarded.count(), 0) << "taken back by the undo";

    stash.add({a, b});
    stash.discard();
    ASSERT_EQ(discarded.count(), 1);
    EXPECT_EQ(ids(discarded.takeFirst().first().value<QList<ClipboardItem>>()), (QList<QUuid>{a.id, b.id}));

    // The window passed while the event loop slept: the undo brings
    // nothing back, and the items are let go.
    stash.add({b});
    clock.advance(11000);
    EXPECT_TRUE(stash.take().isEmpty());
    ASSERT_EQ(discarded.count(), 1);
    EXPECT_EQ(ids(discarded.takeFirst().first().value<QList<ClipboardItem>>()), QList<QUuid>{b.id});

    // So too when a new clear comes after the window.
    stash.add({a});
    clock.advance(11000);
    stash.add({b});
    ASSERT_EQ(discarded.count(), 1);
    EXPECT_EQ(ids(discarded.takeFirst().first().value<QList<ClipboardItem>>()), QList<QUuid>{a.id});
    EXPECT_EQ(ids(stash.items()), QList<QUuid>{b.id});
    stash.discard();
}

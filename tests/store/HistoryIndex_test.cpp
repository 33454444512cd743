// The index of the history's texts, rebuilt with keys made elsewhere (off
// the main thread while a long history is read): what it reuses must still
// fit the items it indexes.
#include "store/ClipboardItem.h"
#include "store/HistoryIndex.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

TEST(HistoryIndex, ARebuildTakesPreparedKeysOnlyWhereTheyStillFit)
{
    ClipboardItem kept = ClipboardItem::makeText(QStringLiteral("caf\u00e9 au lait"));
    ClipboardItem edited = ClipboardItem::makeText(QStringLiteral("draft"));
    const ClipboardItem fresh = ClipboardItem::makeText(QStringLiteral("copied meanwhile"));
    HistoryIndex prepared;
    prepared.rebuild({kept, edited});

    // Since it was prepared, one item's text changed and one item joined.
    edited.content = QStringLiteral("final text");
    HistoryIndex index;
    index.rebuild({fresh, kept, edited}, prepared);

    EXPECT_EQ(index.size(), 3);
    // Canonically equal texts find the prepared item.
    EXPECT_EQ(index.nonImagesWithContent(HistoryIndex::canonical(QStringLiteral("cafe\u0301 au lait"))),
              QList<QUuid>{kept.id});
    // The changed item is found by its new text only.
    EXPECT_EQ(index.nonImagesWithContent(QStringLiteral("final text")), QList<QUuid>{edited.id});
    EXPECT_TRUE(index.nonImagesWithContent(QStringLiteral("draft")).isEmpty());
    EXPECT_EQ(index.newestTextWithKey(QStringLiteral("final text")), edited.id);
    EXPECT_FALSE(index.newestTextWithKey(QStringLiteral("draft")).has_value());
    // The order is the list's, not the prepared one's.
    EXPECT_EQ(index.nonImagesWithContent(QStringLiteral("copied meanwhile")), QList<QUuid>{fresh.id});
    ClipboardItem older = ClipboardItem::makeText(QStringLiteral("final text"));
    index.rebuild({fresh, older, kept, edited}, prepared);
    EXPECT_EQ(index.newestTextWithKey(QStringLiteral("final text")), older.id);
}

} // namespace

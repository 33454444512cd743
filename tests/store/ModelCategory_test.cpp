// A category the on-device model found reaches an item only while the item
// still holds the text the model read.
#include "StoreFixture.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The caller hands back the text that was classified along with the category, and the store
// compares it with what the item holds now; false means that nothing was written.
class ModelCategory : public StoreFixture {};

TEST_F(ModelCategory, IsWrittenToAnItemWhoseTextIsUnchanged)
{
    auto store = makeStore();
    const ClipboardItem item = textAt("10 Downing Street, London", 10);
    store->setItems({item});
    EXPECT_TRUE(store->applyModelCategory(item.id, item.content.toString(), ItemCategory::address));
    EXPECT_EQ(store->items().first().category, ItemCategory::address);
}

TEST_F(ModelCategory, IsDroppedWhenTheItemWasEditedMeanwhileOrIsGone)
{
    auto store = makeStore();
    const ClipboardItem item = textAt("10 Downing Street, London", 10);
    store->setItems({item});
    // Taken before the edit, as a model still at work would have read it.
    const QString classified = item.content.toString();
    store->updateItemContent(item.id, "call me back tomorrow");
    nextTurn();
    // Read after the edit, which may change the category itself, so the comparison below sees the
    // effect of applyModelCategory alone.
    const std::optional<ItemCategory> before = store->items().first().category;
    EXPECT_FALSE(store->applyModelCategory(item.id, classified, ItemCategory::address));
    EXPECT_EQ(store->items().first().category, before);
    EXPECT_FALSE(store->applyModelCategory(QUuid::createUuid(), classified, ItemCategory::address));
}

} // namespace

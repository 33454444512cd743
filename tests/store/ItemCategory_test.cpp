/*
 * Checks that stored raw strings convert to enum values and back only on an exact match, and pins
 * a few labels, symbols and ages.
 */
#include "store/ItemCategory.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(ItemCategoryTest, RawValuesMatchExactlyAndCaseSensitively)
{
    for (ItemCategory c : allItemCategories())
        EXPECT_EQ(itemCategoryFromRaw(rawValue(c)), c);
    // This is the label of the url category, so a label is not accepted in place of a raw value.
    EXPECT_FALSE(itemCategoryFromRaw(QStringLiteral("URL")));
    EXPECT_FALSE(retentionPeriodFromRaw(QStringLiteral("1D")));
    EXPECT_FALSE(appearanceModeFromRaw(QStringLiteral("Dark")));
    EXPECT_EQ(retentionPeriodFromRaw(QStringLiteral("3mo")), RetentionPeriod::threeMonths);
    // A month counts as 30 days: 30 * 86400 = 2592000 seconds.
    EXPECT_EQ(ageSeconds(RetentionPeriod::oneMonth), 2592000);
    EXPECT_FALSE(ageSeconds(RetentionPeriod::never));
}

TEST(ItemCategoryTest, LabelsAndSymbolsInTableOrder)
{
    // Adding or removing a category fails here until the count is updated.
    ASSERT_EQ(allItemCategories().size(), 10);
    EXPECT_EQ(label(ItemCategory::url), QStringLiteral("URL"));
    EXPECT_EQ(symbol(ItemCategory::code), QStringLiteral("chevron.left.forwardslash.chevron.right"));
    EXPECT_EQ(label(ItemCategory::file), QStringLiteral("File"));
}

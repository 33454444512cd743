// Merging chosen history items into one new text item.
#include "StoreFixture.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Checks what mergeItems returns and what it leaves in the history, which are two separate
// moments: the merged item comes back at once but enters the list on a later turn of the event
// loop. The tests therefore call nextTurn() before they look for it, or for its absence. Items get
// fixed times on one day, so that the order of copying is known whatever order they are passed in.
class MergeItemsTest : public StoreFixture {
protected:
    ClipboardItem textAt(const QString& content, const QTime& time)
    {
        ClipboardItem item = ClipboardItem::makeText(content);
        item.timestamp = QDateTime(QDate(2025, 3, 1), time, Qt::UTC);
        return item;
    }
    static ClipboardItem picture()
    {
        ClipboardItem item;
        item.isImage = true;
        return item;
    }

    // Built after the StoreFixture base and anew for each test, so no history carries over.
    std::unique_ptr<ClipboardManager> store = makeStore();
};

TEST_F(MergeItemsTest, TextsJoinInTheOrderTheyWereCopiedAndGoOnTop)
{
    ClipboardItem ten = textAt(QStringLiteral("ten"), QTime(10, 0));
    ten.isCode = true;
    ten.setCustomLabel(QStringLiteral("label"));
    const ClipboardItem nine = textAt(QStringLiteral("nine"), QTime(9, 0));
    const ClipboardItem eleven = textAt(QStringLiteral("eleven"), QTime(11, 0));
    store->setItems({eleven, ten, nine});

    // Passed out of order and with a picture among them: the texts must come out by timestamp, and
    // the picture adds neither text nor separator nor count.
    const std::optional<ClipboardItem> merged = store->mergeItems({ten, picture(), nine, eleven}, QStringLiteral("\n"));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->content, QStringLiteral("nine\nten\neleven"));
    EXPECT_EQ(merged->mergedCount, 3);
    EXPECT_TRUE(merged->isMerged);
    EXPECT_TRUE(merged->isCode) << "one of them was code";
    EXPECT_EQ(merged->sourceApp, QStringLiteral("Quorvane"));
    EXPECT_EQ(merged->timestamp, clock.now());
    EXPECT_FALSE(merged->customLabel());
    EXPECT_FALSE(merged->isMarkdown);
    EXPECT_NE(merged->id, ten.id);

    EXPECT_EQ(store->items().size(), 3) << "inserted on a later turn";
    nextTurn();
    ASSERT_EQ(store->items().size(), 4);
    EXPECT_EQ(store->items().first().id, merged->id);
    EXPECT_EQ(store->items().at(1).content, QStringLiteral("eleven")) << "the sources stay";
    EXPECT_TRUE(log().contains(QStringLiteral("CLIPBOARD_CAPTURE")));
}

TEST_F(MergeItemsTest, FewerThanTwoTextsMakeNothingNew)
{
    const ClipboardItem only = textAt(QStringLiteral("only"), QTime(9, 0));
    store->setItems({only});
    // With a single text among the pictures, that very item comes back under its own id, and the
    // history still has one entry after the turn.
    const std::optional<ClipboardItem> single = store->mergeItems({picture(), only, picture()}, QStringLiteral("\n"));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->id, only.id);
    EXPECT_FALSE(store->mergeItems({picture(), picture()}, QStringLiteral("\n")));
    nextTurn();
    EXPECT_EQ(store->items().size(), 1);
}

TEST_F(MergeItemsTest, ThePreviewIsCutBeforeItIsTrimmedAndAFullHistoryLosesItsOldest)
{
    StoreSettings settings = store->settings();
    settings.maxRemember = 2;
    store->setSettings(settings);
    const ClipboardItem blank = textAt(QStringLiteral("\n\n\n"), QTime(9, 0));
    const ClipboardItem longText = textAt(QString(250, QLatin1Char('x')), QTime(10, 0));
    store->setItems({longText, blank});
    const std::optional<ClipboardItem> merged = store->mergeItems({blank, longText}, QStringLiteral(" "));
    ASSERT_TRUE(merged);
    // The joined text is three newlines, a space and 250 letters. Its first 200 characters hold 4
    // blanks and 196 letters, and trimming leaves 196; trimming first would have given 200.
    EXPECT_EQ(merged->preview, QString(196, QLatin1Char('x'))) << "200 characters, then trimmed";
    nextTurn();
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items().at(0).id, merged->id);
    // Three items meet a limit of two, and the blank one, oldest and last in the list, is dropped
    // although it was a source of the merge.
    EXPECT_EQ(store->items().at(1).id, longText.id);
}

} // namespace

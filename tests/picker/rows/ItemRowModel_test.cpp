// What a history row shows, decided from its item and state: column,
// preview, marker, stripe, status icons, hover buttons, thumbnail frame.
#include "picker/rows/ItemRowModel.h"
#include "picker/rows/PickerRowButtons.h"

#include "RowTestPrinting.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::ItemRowModel;

namespace {

ClipboardItem imageItem(QSize size = QSize(40, 30))
{
    QImage picture(size, QImage::Format_ARGB32);
    // A QImage made from a size has uninitialised pixels, so it is filled to give the item a
    // defined picture.
    picture.fill(Qt::red);
    return ClipboardItem::makeImage(ImageHandle::fromImage(picture));
}

ClipboardItem fileItem()
{
    ClipboardItem item;
    item.isFile = true;
    item.content = QStringLiteral("/home/u/report.pdf");
    item.setFileName(QStringLiteral("report.pdf"));
    // The icon is what earns the item the file column; the column test clears it and expects the
    // text column instead.
    item.setFileIcon(QImage(32, 32, QImage::Format_ARGB32));
    return item;
}

// InlinePreview_test.cpp has a struct of the same name with other fields. Both sit in unnamed
// namespaces, so they do not clash when linked into one program.
struct PreviewCase {
    const char* name;
    QString content;
    bool code;
    bool markdown;
    Preview preview;
};

TEST(ItemRowModel, ChoosesThePreviewByKind)
{
    // The cases fix the order of precedence: the code flag beats both an address and Markdown, a
    // bare address beats Markdown, and whatever is left is styled text.
    const QList<PreviewCase> cases{
        {"plain text", "hello there", false, false, Preview::styled},
        {"code", "let x = 1", true, false, Preview::codeBlock},
        {"code that is an address", "https://host/x", true, false, Preview::codeBlock},
        {"bare address", "  https://host/x\n", false, false, Preview::linkLine},
        {"Markdown address", "https://host/x", false, true, Preview::linkLine},
        {"Markdown", "# Title\n**bold**", false, true, Preview::markdown},
        {"address inside a sentence", "see https://host/x", false, false, Preview::styled},
        {"Markdown with code verdict", "# T", true, true, Preview::codeBlock},
    };
    for (const PreviewCase& c : cases) {
        ClipboardItem item = ClipboardItem::makeText(c.content);
        // Both flags are set from the case, so the expected preview does not depend on what
        // makeText() may have decided about the content.
        item.isCode = c.code;
        item.isMarkdown = c.markdown;
        EXPECT_EQ(preview(item), c.preview) << c.name;
        EXPECT_EQ(column(item), Column::text) << c.name;
    }
}

TEST(ItemRowModel, StyledPreviewPrefersTheRichPreview)
{
    ClipboardItem item = ClipboardItem::makeText("Run make first");
    EXPECT_EQ(styledPreviewSource(item), "Run make first");
    item.setRichPreview(QStringLiteral("Run `make` first"));
    EXPECT_EQ(styledPreviewSource(item), "Run `make` first");
}

TEST(ItemRowModel, ChoosesTheColumnByKindAndPicture)
{
    EXPECT_EQ(column(imageItem()), Column::image);
    EXPECT_EQ(column(fileItem()), Column::file);

    // An image or file item with no picture to show falls back to the text column, so a row is not
    // laid out around an empty picture.
    ClipboardItem noThumbnail = imageItem();
    noThumbnail.setThumbnail(QImage());
    EXPECT_EQ(column(noThumbnail), Column::text);
    ClipboardItem noIcon = fileItem();
    noIcon.setFileIcon(QImage());
    EXPECT_EQ(column(noIcon), Column::text);
}

TEST(ItemRowModel, MarkerShowsPositionDotOrSelection)
{
    using K = Marker::Kind;
    struct Case {
        int index;
        bool selected;
        bool multi;
        std::optional<int> order;
        Marker marker;
    };
    // The index counts from 0 and the position from 1: index 8 shows 9, and from index 9 on a dot
    // takes its place. A selection order is shown only if multi-selection is on and an order is
    // given; the last two cases each lack one of these and get the checkmark. Dot and checkmark
    // carry the value 0.
    const QList<Case> cases{
        {0, false, false, {}, {K::position, 1}},       {8, false, false, {}, {K::position, 9}},
        {9, false, false, {}, {K::dot, 0}},            {42, false, true, {}, {K::dot, 0}},
        {4, true, true, 3, {K::selectionOrder, 3}},    {4, true, true, {}, {K::checkmark, 0}},
        {4, true, false, 3, {K::checkmark, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marker(c.index, c.selected, c.multi, c.order), c.marker) << c.index << c.selected << c.multi;
}

TEST(ItemRowModel, EmphasisAndStatusIcons)
{
    // The first flag wins over the other two, and either of those alone is enough for the active
    // look.
    EXPECT_EQ(emphasis(true, false, false), Emphasis::selected);
    EXPECT_EQ(emphasis(true, true, true), Emphasis::selected);
    EXPECT_EQ(emphasis(false, true, false), Emphasis::active);
    EXPECT_EQ(emphasis(false, false, true), Emphasis::active);
    EXPECT_EQ(emphasis(false, false, false), Emphasis::plain);

    ClipboardItem item = ClipboardItem::makeText("x");
    item.category = ItemCategory::email;
    // The suggestion mark gives way on an active row, and the category is hidden on a selected
    // one. The category also needs its flag, as the last check shows on a plain row.
    EXPECT_TRUE(showsSuggestionMark(true, Emphasis::plain));
    EXPECT_FALSE(showsSuggestionMark(true, Emphasis::active));
    EXPECT_EQ(shownCategory(item, true, Emphasis::plain), ItemCategory::email);
    EXPECT_EQ(shownCategory(item, true, Emphasis::selected), std::nullopt);
    EXPECT_EQ(shownCategory(item, false, Emphasis::plain), std::nullopt);
}

TEST(ItemRowModel, StripeMarksMergedImageAndFileItems)
{
    // Being merged outranks being an image: the same kind of item changes from the accent at 0.4
    // to the merged accent at 0.6. Plain text has no stripe at all.
    ClipboardItem mergedImage = imageItem();
    mergedImage.isMerged = true;
    EXPECT_EQ(stripe(mergedImage), (Stripe{ColorRole::mergedAccent, 0.6}));
    EXPECT_EQ(stripe(imageItem()), (Stripe{ColorRole::accent, 0.4}));
    EXPECT_EQ(stripe(fileItem()), (Stripe{ColorRole::success, 0.4}));
    EXPECT_EQ(stripe(ClipboardItem::makeText("x")), std::nullopt);
}

QStringList iconsOf(const QList<RowBarEntry>& bar)
{
    QStringList icons;
    for (const RowBarEntry& entry : bar)
        icons << (entry.isDivider() ? QStringLiteral("|") : entry.button->icon);
    return icons;
}

TEST(ItemRowModel, ActionBarOffersTheButtonsOfTheKind)
{
    PickerFeatures all;
    // Each feature is switched on by hand, since a default PickerFeatures offers none of these
    // buttons, as the calls with {} below show.
    all.preview = all.extractText = all.pickColor = all.removeBackground = all.snippetEditor = true;
    const ClipboardItem text = ClipboardItem::makeText("x");
    const auto bar = [](const QList<RowButton>& buttons) { return iconsOf(rowBar(buttons, false)); };

    EXPECT_EQ(bar(itemRowButtons(text, false, all)),
              QStringList({"eye.fill", "pin.fill", "text.quote", "doc.plaintext.fill", "|", "trash.fill"}));
    // Of the text buttons only the preview depends on a feature; pin, snippet, plain paste and
    // remove stay.
    EXPECT_EQ(bar(itemRowButtons(text, false, {})),
              QStringList({"pin.fill", "text.quote", "doc.plaintext.fill", "|", "trash.fill"}));
    EXPECT_EQ(bar(itemRowButtons(imageItem(), false, all)),
              QStringList({"eye.fill", "document.viewfinder.fill", "eyedropper", "person.and.background.dotted", "|",
                           "trash.fill"}));
    // The divider before the remove button stays even when no other button comes before it.
    EXPECT_EQ(bar(itemRowButtons(imageItem(), false, {})), QStringList({"|", "trash.fill"}));
    // Even with every feature on, a file gets neither the picture tools nor the pin and snippet
    // buttons.
    EXPECT_EQ(bar(itemRowButtons(fileItem(), false, all)), QStringList({"eye.fill", "|", "trash.fill"}));
    // Quick pins and snippets lay their buttons out by the same rules.
    EXPECT_EQ(bar(pinRowButtons()),
              QStringList({"pin.slash.fill", "text.quote", "doc.plaintext.fill", "|", "trash.fill"}));
    EXPECT_EQ(bar(snippetRowButtons(all)), QStringList({"square.and.pencil", "|", "trash.fill"}));
    // The bar keeps its order whatever order the buttons are asked in.
    EXPECT_EQ(bar({RowButton::remove, RowButton::pastePlain, RowButton::preview}),
              QStringList({"eye.fill", "doc.plaintext.fill", "|", "trash.fill"}));
}

TEST(ItemRowModel, PinAndSnippetButtonsFollowTheItemsState)
{
    const ClipboardItem text = ClipboardItem::makeText("x");

    // With no features the bar of a text item is pin, snippet, plain paste, divider, remove.
    // Indexes 0 and 1 are therefore buttons and may be dereferenced.
    const QList<RowBarEntry> plain = rowBar(itemRowButtons(text, false, {}), false);
    EXPECT_EQ(*plain[0].button,
              (RowBarButton{RowButton::pin, "pin.fill", ColorRole::metadataText, 45, "Pin", false, false}));
    EXPECT_EQ(*plain[1].button, (RowBarButton{RowButton::saveSnippet, "text.quote", ColorRole::metadataText, 0,
                                              "Save as Snippet", false, false}));

    // The two flags act on different buttons. The one given to itemRowButtons() swaps pin for
    // unpin, and the one given to rowBar() changes the snippet button's colour, tooltip and last
    // field.
    const QList<RowBarEntry> pinnedSuggested = rowBar(itemRowButtons(text, true, {}), true);
    EXPECT_EQ(*pinnedSuggested[0].button,
              (RowBarButton{RowButton::unpin, "pin.slash.fill", ColorRole::primaryText, 45, "Unpin", false, false}));
    EXPECT_EQ(*pinnedSuggested[1].button,
              (RowBarButton{RowButton::saveSnippet, "text.quote", ColorRole::accent, 0,
                            QStringLiteral("Save as Snippet \u2014 you use this often"), false, true}));
    // last() is used because the entry before the remove button is a divider, which has no button
    // to compare.
    EXPECT_EQ(*pinnedSuggested.last().button,
              (RowBarButton{RowButton::remove, "trash.fill", ColorRole::danger, 0, "Remove", true, false}));
}

TEST(ItemRowModel, ThumbnailFrameKeepsTheShapeWithinLimits)
{
    struct Case {
        QSizeF thumbnail;
        QSizeF frame;
    };
    // A frame is normally 80 high with the width following the shape: 120 x 67.5 becomes 142.2 x
    // 80. At that height the 10 : 1 panorama would be 800 wide, so the width stops at 360 and the
    // height shrinks to 36. A height of 0 has no ratio to divide by and gives an 80 x 80 square.
    const QList<Case> cases{
        {{120, 67.5}, {80.0 * 120 / 67.5, 80}}, // 1920 x 1080
        {{120, 12}, {360, 36}},                 // 10 : 1 panorama
        {{30, 120}, {20, 80}},                  // 1 : 4 portrait
        {{120, 0}, {80, 80}},
    };
    for (const Case& c : cases) {
        const QSizeF frame = thumbnailFrame(c.thumbnail);
        EXPECT_NEAR(frame.width(), c.frame.width(), 0.01) << c.thumbnail.width() << "x" << c.thumbnail.height();
        EXPECT_NEAR(frame.height(), c.frame.height(), 0.01);
    }
    // The table computes this width with a formula; here the result is also held against a plain
    // number.
    EXPECT_NEAR(thumbnailFrame({120, 67.5}).width(), 142.2, 0.1);
}

TEST(ItemRowModel, DimensionsAndNamesAsShown)
{
    // Fractions are cut off, not rounded: 1919.6 shows as 1919, where rounding would give 1920.
    EXPECT_EQ(dimensionsText({1919.6, 1080.4}), QStringLiteral("1919\u00D71080"));
    ClipboardItem file = fileItem();
    EXPECT_EQ(fileNameText(file), "report.pdf");
    // Without a file name the fixed text is shown; the name is not taken from the path in the
    // item's content.
    file.setFileName(std::nullopt);
    EXPECT_EQ(fileNameText(file), "Unknown file");
}

TEST(ItemRowModel, LabelChipTakesTheLabelColourOrTheAccent)
{
    ClipboardItem item = ClipboardItem::makeText("x");
    EXPECT_FALSE(labelChip(item));
    item.setCustomLabel(QString());
    EXPECT_FALSE(labelChip(item));
    // Only a missing or empty label hides the chip. Blanks are not trimmed, so three of them still
    // make a chip, with the label kept as it is.
    item.setCustomLabel(QStringLiteral("   "));
    ASSERT_TRUE(labelChip(item));
    EXPECT_EQ(labelChip(item)->label, "   ");

    item.setCustomLabel(QStringLiteral("Invoices"));
    EXPECT_EQ(labelChip(item)->tint(), QColor(14, 122, 254));
    EXPECT_EQ(labelChip(item)->textRole(), ColorRole::accent);
    // Setting a label colour changes both values: the tint becomes that colour, and the text moves
    // from the accent to the primary text role.
    item.customLabelColor = BoardAccentColor::green;
    EXPECT_EQ(labelChip(item)->tint(), QColor(76, 183, 130));
    EXPECT_EQ(labelChip(item)->textRole(), ColorRole::primaryText);
}

} // namespace

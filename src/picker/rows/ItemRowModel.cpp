/*
 * Decides what a history row shows, as free functions that keep no state and touch no widget.
 * Where several conditions can hold at once, the order of the tests is the rule: the first one
 * that holds wins. The column is chosen first, and the preview kind matters for the text column
 * only.
 */
#include "picker/rows/ItemRowModel.h"

#include "picker/rows/InlinePreview.h"

#include <cmath>

namespace quorvane::ItemRowModel {

Emphasis emphasis(bool isSelected, bool isHovered, bool isKeyboardHighlighted)
{
    // Selection wins over hovering and the keyboard highlight.
    if (isSelected)
        return Emphasis::selected;
    return (isHovered || isKeyboardHighlighted) ? Emphasis::active : Emphasis::plain;
}

Marker marker(int index, bool isSelected, bool isMultiSelectMode, const std::optional<int>& selectionOrder)
{
    if (isSelected) {
        // A selected row without a place in the order, or outside multi-select mode, gets the
        // check mark instead.
        if (isMultiSelectMode && selectionOrder)
            return {Marker::Kind::selectionOrder, *selectionOrder};
        return {Marker::Kind::checkmark, 0};
    }
    // Index 0 shows 1 and index 8 shows 9; index 9 and negative ones get the dot.
    if (index >= 0 && index <= 8)
        return {Marker::Kind::position, index + 1};
    return {Marker::Kind::dot, 0};
}

std::optional<Stripe> stripe(const ClipboardItem& item)
{
    // Tested first, so a merged item that is also an image or a file carries the merged colour.
    if (item.isMerged)
        return Stripe{ColorRole::mergedAccent, 0.6};
    if (item.isImage)
        return Stripe{ColorRole::accent, 0.4};
    if (item.isFile)
        return Stripe{ColorRole::success, 0.4};
    return std::nullopt;
}

Column column(const ClipboardItem& item)
{
    // The flag alone is not enough: a file without an icon fails here and, unless it is an image
    // with a thumbnail, ends in the text column.
    if (item.isFile && !item.fileIcon().isNull())
        return Column::file;
    if (item.isImage && !item.thumbnail().isNull())
        return Column::image;
    return Column::text;
}

Preview preview(const ClipboardItem& item)
{
    // Code comes before the address test, so an item marked as code stays a code block even if its
    // content is a bare address.
    if (item.isCode)
        return Preview::codeBlock;
    if (InlinePreview::isBareAddress(item.content.textView()))
        return Preview::linkLine;
    if (item.isMarkdown)
        return Preview::markdown;
    return Preview::styled;
}

QString styledPreviewSource(const ClipboardItem& item)
{
    // The cap counts UTF-16 units, not visible characters, and applies to both sources.
    if (item.richPreview())
        return item.richPreview()->left(maxPreviewUnits);
    return item.preview.left(maxPreviewUnits).toString();
}

QString shownPreview(const ClipboardItem& item)
{
    return item.preview.left(maxPreviewUnits).toString();
}

bool showsSuggestionMark(bool isSuggested, Emphasis emphasis)
{
    return isSuggested && emphasis == Emphasis::plain;
}

std::optional<ItemCategory> shownCategory(const ClipboardItem& item, bool showCategoryBadge, Emphasis emphasis)
{
    if (!showCategoryBadge || emphasis != Emphasis::plain)
        return std::nullopt;
    return item.category;
}

QSizeF thumbnailFrame(const QSizeF& thumbnailSize)
{
    constexpr qreal height = 80;
    constexpr qreal maxWidth = 360;
    const qreal w = thumbnailSize.width();
    const qreal h = thumbnailSize.height();
    // Keeps the division below from running on a zero height.
    if (h <= 0)
        return {height, height};
    const qreal width = height * w / h;
    // A 160 x 80 picture gets 160 x 80. One of 1000 x 100 would be 800 wide, so it becomes 360 x
    // 36 and keeps its shape. The width cannot be zero here, since the scaled width is above 360.
    if (width > maxWidth)
        return {maxWidth, maxWidth * h / w};
    return {width, height};
}

QString dimensionsText(const QSizeF& imageSize)
{
    return QStringLiteral("%1\u00D7%2")
        .arg(qint64(std::trunc(imageSize.width())))
        .arg(qint64(std::trunc(imageSize.height())));
}

QString fileNameText(const ClipboardItem& item)
{
    return item.fileName().value_or(QStringLiteral("Unknown file"));
}

std::optional<LabelChip> labelChip(const ClipboardItem& item)
{
    if (!item.customLabel() || item.customLabel()->isEmpty())
        return std::nullopt;
    return LabelChip{*item.customLabel(), item.customLabelColor};
}

} // namespace quorvane::ItemRowModel

#include "picker/rows/ItemRowModel.h"

#include "picker/rows/InlinePreview.h"

#include <cmath>

namespace quorvane::ItemRowModel {

Emphasis emphasis(bool isSelected, bool isHovered, bool isKeyboardHighlighted)
{
    if (isSelected)
        return Emphasis::selected;
    return (isHovered || isKeyboardHighlighted) ? Emphasis::active : Emphasis::plain;
}

Marker marker(int index, bool isSelected, bool isMultiSelectMode, const std::optional<int>& selectionOrder)
{
    if (isSelected) {
        if (isMultiSelectMode && selectionOrder)
            return {Marker::Kind::selectionOrder, *selectionOrder};
        return {Marker::Kind::checkmark, 0};
    }
    if (index >= 0 && index <= 8)
        return {Marker::Kind::position, index + 1};
    return {Marker::Kind::dot, 0};
}

std::optional<Stripe> stripe(const ClipboardItem& item)
{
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
    if (item.isFile && !item.fileIcon.isNull())
        return Column::file;
    if (item.isImage && !item.thumbnail.isNull())
        return Column::image;
    return Column::text;
}

Preview preview(const ClipboardItem& item)
{
    if (item.isCode)
        return Preview::codeBlock;
    if (InlinePreview::isBareAddress(item.content))
        return Preview::linkLine;
    if (item.isMarkdown)
        return Preview::markdown;
    return Preview::styled;
}

QString styledPreviewSource(const ClipboardItem& item)
{
    return item.richPreview.value_or(item.preview).left(maxPreviewUnits);
}

QString shownPreview(const ClipboardItem& item)
{
    return item.preview.left(maxPreviewUnits);
}

QList<BarEntry> actionBar(const ClipboardItem& item, bool isPinned, bool isSuggested, const OfferedActions& offered)
{
    auto button = [](Action action, const char* icon, ColorRole color, const QString& toolTip) {
        return BarEntry{ActionButton{action, QString::fromLatin1(icon), color, 0, toolTip, false, false}};
    };

    QList<BarEntry> bar;
    if (offered.preview)
        bar << button(Action::preview, "eye.fill", ColorRole::metadataText, QStringLiteral("Preview"));

    if (!item.isImage && !item.isFile) {
        BarEntry pin = isPinned ? button(Action::pin, "pin.slash.fill", ColorRole::primaryText, QStringLiteral("Unpin"))
                                : button(Action::pin, "pin.fill", ColorRole::metadataText, QStringLiteral("Pin"));
        pin.button->rotation = 45;
        bar << pin;
        if (offered.saveSnippet) {
            BarEntry snippet =
                isSuggested ? button(Action::saveSnippet, "text.quote", ColorRole::accent,
                                     QStringLiteral("Save as Snippet \u2014 you use this often"))
                            : button(Action::saveSnippet, "text.quote", ColorRole::metadataText,
                                     QStringLiteral("Save as Snippet"));
            snippet.button->tinted = isSuggested;
            bar << snippet;
        }
        if (offered.pastePlain)
            bar << button(Action::pastePlain, "doc.plaintext.fill", ColorRole::metadataText,
                          QStringLiteral("Clear Formatting"));
    } else if (item.isImage) {
        if (offered.extractText)
            bar << button(Action::extractText, "document.viewfinder.fill", ColorRole::metadataText,
                          QStringLiteral("Extract Text"));
        if (offered.pickColor)
            bar << button(Action::pickColor, "eyedropper", ColorRole::metadataText, QStringLiteral("Pick Color"));
        if (offered.removeBackground)
            bar << button(Action::removeBackground, "person.and.background.dotted", ColorRole::metadataText,
                          QStringLiteral("Remove Background"));
    }

    bar << BarEntry{};
    BarEntry remove = button(Action::remove, "trash.fill", ColorRole::danger, QStringLiteral("Remove"));
    remove.button->destructive = true;
    bar << remove;
    return bar;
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
    if (h <= 0)
        return {height, height};
    const qreal width = height * w / h;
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
    return item.fileName.value_or(QStringLiteral("Unknown file"));
}

std::optional<LabelChip> labelChip(const ClipboardItem& item)
{
    if (!item.customLabel || item.customLabel->isEmpty())
        return std::nullopt;
    return LabelChip{*item.customLabel, item.customLabelColor};
}

} // namespace quorvane::ItemRowModel

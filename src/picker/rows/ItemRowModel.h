#pragma once

#include "store/BoardAccentColor.h"
#include "ui/LabelChip.h"
#include "ui/StyledText.h"
#include "store/ClipboardItem.h"

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace quorvane {

// What a history row shows, decided from its item and its state, apart
// from any widget.
namespace ItemRowModel {

// How strongly the row stands out: selected rows and rows under the pointer
// or the keyboard cursor show their action bar; plain rows show their
// status icons instead.
enum class Emphasis { plain, active, selected };
Emphasis emphasis(bool isSelected, bool isHovered, bool isKeyboardHighlighted);

// The round mark at the row's start.
struct Marker {
    enum class Kind {
        selectionOrder, // accent disc with the place in the selection order
        checkmark,      // accent disc with a check mark
        position,       // outlined circle with the digit index + 1 (first nine rows)
        dot,            // a small dot (tenth row on)
    };
    Kind kind = Kind::dot;
    int number = 0;
    bool operator==(const Marker&) const = default;
};
Marker marker(int index, bool isSelected, bool isMultiSelectMode, const std::optional<int>& selectionOrder);

// The thin stripe that marks merged, image and file items.
struct Stripe {
    ColorRole color;
    qreal opacity;
    bool operator==(const Stripe&) const = default;
};
std::optional<Stripe> stripe(const ClipboardItem& item);

// The content column: a file with its icon, an image with its thumbnail,
// or the text column (also for a file without icon or an image without
// thumbnail).
enum class Column { file, image, text };
Column column(const ClipboardItem& item);

// The preview of the text column, by the first rule that holds: code, a
// bare web address, Markdown, anything else.
enum class Preview { codeBlock, linkLine, markdown, styled };
Preview preview(const ClipboardItem& item);
// The text a styled preview shows: the preview with the copied page's
// inline code marked, when there is one.
QString styledPreviewSource(const ClipboardItem& item);
// The item's preview as rows lay it out. The store makes previews of 200
// characters (a few code units each, and marks around inline code); only a
// damaged or crafted history file holds longer ones, and rows take no more
// than maxPreviewUnits of them.
QString shownPreview(const ClipboardItem& item);
constexpr qsizetype maxPreviewUnits = 8192;

// The status icons of a plain row.
bool showsSuggestionMark(bool isSuggested, Emphasis emphasis);
std::optional<ItemCategory> shownCategory(const ClipboardItem& item, bool showCategoryBadge, Emphasis emphasis);

// The thumbnail's frame: 80 high and as wide as its shape asks, at most 360
// wide (then lower); 80 x 80 for a picture without height.
QSizeF thumbnailFrame(const QSizeF& thumbnailSize);
// "1920×1080", fractions dropped.
QString dimensionsText(const QSizeF& imageSize);
// "Unknown file" when the item has no name.
QString fileNameText(const ClipboardItem& item);

// The user's label on an item, as its chip shows it.
using LabelChip = quorvane::ItemLabelChip;
// None when the item has no label or an empty one.
std::optional<LabelChip> labelChip(const ClipboardItem& item);

// The colour of a named accent colour.
using quorvane::accentColorValue;

} // namespace ItemRowModel

} // namespace quorvane

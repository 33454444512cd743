#include "picker/rows/PickerRowButtons.h"

namespace quorvane {

QList<RowButton> itemRowButtons(const ClipboardItem& item, bool isPinned, const PickerFeatures& features)
{
    QList<RowButton> buttons;
    // Pins hold text: a picture or a file is never pinned.
    if (item.isText()) {
        buttons << (isPinned ? RowButton::unpin : RowButton::pin) << RowButton::saveSnippet << RowButton::pastePlain;
    }
    if (features.preview)
        buttons.append(RowButton::preview);
    if (item.isImage && features.extractText)
        buttons.append(RowButton::extractText);
    if (item.isImage && features.pickColor)
        buttons.append(RowButton::pickColor);
    if (item.isImage && features.removeBackground)
        buttons.append(RowButton::removeBackground);
    buttons.append(RowButton::remove);
    return buttons;
}

QList<RowButton> pinRowButtons()
{
    return {RowButton::unpin, RowButton::saveSnippet, RowButton::pastePlain, RowButton::remove};
}

QList<RowButton> snippetRowButtons(const PickerFeatures& features)
{
    QList<RowButton> buttons;
    if (features.snippetEditor)
        buttons.append(RowButton::edit);
    buttons.append(RowButton::remove);
    return buttons;
}

} // namespace quorvane

/*
 * Decides which buttons each kind of row offers and gives every listed button its symbol name and
 * tooltip. PickerRowActions uses the same lists to show buttons and to accept a press, so leaving
 * a button out here also disables it.
 */
#include "picker/PickerRowButtons.h"

namespace quorvane {

// An unpinned text with preview available gets pin, saveSnippet, pastePlain, preview and remove.
// An image with all tools present gets preview, extractText, pickColor and remove.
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
    // Added without a condition, so an item row has at least this button.
    buttons.append(RowButton::remove);
    return buttons;
}

QList<RowButton> pinRowButtons()
{
    return {RowButton::saveSnippet, RowButton::pastePlain, RowButton::unpin, RowButton::remove};
}

QList<RowButton> snippetRowButtons(const PickerFeatures& features)
{
    QList<RowButton> buttons;
    // Without an editor there is nothing to open, and remove is the only button left.
    if (features.snippetEditor)
        buttons.append(RowButton::edit);
    buttons.append(RowButton::remove);
    return buttons;
}

QString rowButtonSymbol(RowButton button)
{
    switch (button) {
    case RowButton::pin:
        return QStringLiteral("pin");
    case RowButton::unpin:
        return QStringLiteral("pin.slash");
    case RowButton::saveSnippet:
        return QStringLiteral("text.badge.plus");
    case RowButton::pastePlain:
        return QStringLiteral("textformat");
    case RowButton::preview:
        return QStringLiteral("eye");
    case RowButton::extractText:
        return QStringLiteral("text.viewfinder");
    case RowButton::pickColor:
        return QStringLiteral("eyedropper");
    case RowButton::edit:
        return QStringLiteral("pencil");
    case RowButton::remove:
        return QStringLiteral("trash");
    }
    // Reached only by a value with no case above, which gets an empty name.
    return {};
}

QString rowButtonToolTip(RowButton button, bool isSuggested)
{
    switch (button) {
    case RowButton::pin:
        return QStringLiteral("Pin");
    case RowButton::unpin:
        return QStringLiteral("Unpin");
    case RowButton::saveSnippet:
        // The suggestion changes this tooltip alone; the others ignore isSuggested.
        return isSuggested ? QStringLiteral("Save as Snippet \u2014 you use this often") : QStringLiteral("Save as Snippet");
    case RowButton::pastePlain:
        // The tip names the effect: pressing the button pastes the text without its formatting.
        return QStringLiteral("Clear Formatting");
    case RowButton::preview:
        return QStringLiteral("Preview");
    case RowButton::extractText:
        return QStringLiteral("Extract Text");
    case RowButton::pickColor:
        return QStringLiteral("Pick Color");
    case RowButton::edit:
        return QStringLiteral("Edit");
    case RowButton::remove:
        return QStringLiteral("Remove");
    }
    return {};
}

} // namespace quorvane

/*
 * Decides which buttons a picker row offers and how each one looks. The functions for items, pins
 * and snippets choose the buttons from the item's kind and the enabled features. rowBar() then
 * puts the chosen ones into one fixed order, with barButton() supplying icon, colour and tool tip.
 * The order within the chosen lists therefore has no effect on the bar.
 */
#include "picker/rows/PickerRowButtons.h"

namespace quorvane {

QList<RowButton> itemRowButtons(const ClipboardItem& item, bool isPinned, const PickerFeatures& features)
{
    QList<RowButton> buttons;
    if (features.preview)
        buttons.append(RowButton::preview);
    // Pins hold text: a picture or a file is never pinned.
    if (item.isText()) {
        // Exactly one of pin and unpin is offered. An unpinned text with preview enabled ends up
        // with preview, pin, saveSnippet, pastePlain and remove.
        buttons << (isPinned ? RowButton::unpin : RowButton::pin) << RowButton::saveSnippet << RowButton::pastePlain;
    }
    // Each image tool needs both an image and its own feature flag, so an image with all three
    // flags off keeps only remove, and preview if enabled.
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
    // Pins hold text, so they get the text actions whatever features are enabled.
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

namespace {

// The suggestion changes only saveSnippet, which then gets the accent colour, a longer tool tip
// and its last flag set; the other buttons ignore it.
RowBarButton barButton(RowButton button, bool isSuggested)
{
    // Covers the buttons that differ only in icon and tool tip. The rest are written out because
    // they need another colour, a 45 in the fourth field or an extra flag.
    const auto plain = [button](const char* icon, const QString& toolTip) {
        return RowBarButton{button, QString::fromLatin1(icon), ColorRole::metadataText, 0, toolTip};
    };
    switch (button) {
    case RowButton::preview:
        return plain("eye.fill", QStringLiteral("Preview"));
    case RowButton::pin:
        return RowBarButton{button, QStringLiteral("pin.fill"), ColorRole::metadataText, 45, QStringLiteral("Pin")};
    case RowButton::unpin:
        return RowBarButton{button, QStringLiteral("pin.slash.fill"), ColorRole::primaryText, 45,
                            QStringLiteral("Unpin")};
    case RowButton::saveSnippet:
        return RowBarButton{button,
                            QStringLiteral("text.quote"),
                            isSuggested ? ColorRole::accent : ColorRole::metadataText,
                            0,
                            isSuggested ? QStringLiteral("Save as Snippet \u2014 you use this often")
                                        : QStringLiteral("Save as Snippet"),
                            false,
                            isSuggested};
    case RowButton::pastePlain:
        return plain("doc.plaintext.fill", QStringLiteral("Clear Formatting"));
    case RowButton::extractText:
        return plain("document.viewfinder.fill", QStringLiteral("Extract Text"));
    case RowButton::pickColor:
        return plain("eyedropper", QStringLiteral("Pick Color"));
    case RowButton::removeBackground:
        return plain("person.and.background.dotted", QStringLiteral("Remove Background"));
    case RowButton::edit:
        return plain("square.and.pencil", QStringLiteral("Edit"));
    case RowButton::remove:
        return RowBarButton{button, QStringLiteral("trash.fill"), ColorRole::danger, 0, QStringLiteral("Remove"),
                            true};
    }
    // The switch has no default label, so a compiler can warn when an enumerator has no case; this
    // return covers values that match none.
    return RowBarButton{};
}

} // namespace

QList<RowBarEntry> rowBar(const QList<RowButton>& buttons, bool isSuggested)
{
    // A button other than remove must be listed here to appear in the bar at all. Since the loop
    // runs over this list and not over the input, a button passed twice still shows once.
    static constexpr RowButton order[] = {
        RowButton::preview,     RowButton::pin,       RowButton::unpin,
        RowButton::saveSnippet, RowButton::pastePlain, RowButton::extractText,
        RowButton::pickColor,   RowButton::removeBackground, RowButton::edit,
    };
    QList<RowBarEntry> bar;
    for (const RowButton button : order)
        if (buttons.contains(button))
            bar.append({barButton(button, isSuggested)});
    // Remove is kept out of the order above so that it comes last, behind a divider: edit and
    // remove give edit, divider, remove.
    if (buttons.contains(RowButton::remove)) {
        bar.append(RowBarEntry::divider());
        bar.append({barButton(RowButton::remove, isSuggested)});
    }
    return bar;
}

} // namespace quorvane

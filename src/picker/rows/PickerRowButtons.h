#pragma once

#include "store/ClipboardItem.h"
#include "ui/StyledText.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The tools that other parts of the application lend the picker. A row
// offers a button only for a tool that is there: a button that could do
// nothing is never shown.
struct PickerFeatures {
    bool preview = false;        // the item preview window
    bool extractText = false;    // text recognition in images
    bool pickColor = false;      // the colour picker on an image
    bool removeBackground = false; // cutting an image's subject out
    bool snippetEditor = false;  // the dialog that edits a snippet

    bool operator==(const PickerFeatures&) const = default;
};

// The hover buttons of the list rows: history items, quick pins and
// snippets alike. Listed in the one order every row shows them, left to
// right.
enum class RowButton { preview, pin, unpin, saveSnippet, pastePlain, extractText, pickColor, removeBackground, edit, remove };

// The buttons of a history row: preview; then pin or unpin, save as snippet
// and the plain paste for texts, or text recognition, the colour picker and
// background removal for images; then delete.
QList<RowButton> itemRowButtons(const ClipboardItem& item, bool isPinned, const PickerFeatures& features);
// A quick pin: unpin, save as snippet, plain paste, remove.
QList<RowButton> pinRowButtons();
// A snippet: edit, remove.
QList<RowButton> snippetRowButtons(const PickerFeatures& features);

// How one button of a row's bar looks.
struct RowBarButton {
    RowButton button = RowButton::remove;
    QString icon;
    ColorRole color = ColorRole::metadataText;
    qreal rotation = 0;
    QString toolTip;
    bool destructive = false;
    bool tinted = false; // a faint accent square behind it: a suggested snippet
    bool operator==(const RowBarButton&) const = default;
};

// A place in the bar: a button, or the divider that sets remove apart.
struct RowBarEntry {
    std::optional<RowBarButton> button;
    bool isDivider() const { return !button.has_value(); }
    static RowBarEntry divider() { return {}; }
    bool operator==(const RowBarEntry&) const = default;
};

// The bar that shows `buttons` in the order of RowButton, the divider
// before remove. `isSuggested`: the row's text is worth keeping as a
// snippet, which its save-as-snippet button points out.
QList<RowBarEntry> rowBar(const QList<RowButton>& buttons, bool isSuggested);

} // namespace quorvane

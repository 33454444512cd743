#pragma once

#include "store/ClipboardItem.h"

#include <QList>
#include <QString>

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
};

// The hover buttons of the list rows.
enum class RowButton { pin, unpin, saveSnippet, pastePlain, preview, extractText, pickColor, removeBackground, edit, remove };

// Left to right, the buttons of a history row: pin or unpin, save as
// snippet and the plain paste for texts, preview, text recognition, the
// colour picker and background removal for images, then delete.
QList<RowButton> itemRowButtons(const ClipboardItem& item, bool isPinned, const PickerFeatures& features);
// A quick pin: unpin, save as snippet, plain paste, remove.
QList<RowButton> pinRowButtons();
// A snippet: edit, remove.
QList<RowButton> snippetRowButtons(const PickerFeatures& features);

} // namespace quorvane

#pragma once

#include "picker/NavigableRow.h"

#include <QString>

namespace quorvane {

// What a screen reader hears of a change in the picker that the screen
// shows by itself: a row that went, rows chosen all at once.
namespace PickerSpokenNotices {

// A row taken away by its remove button (or Delete): "Removed “text”", a
// quick pin "Unpinned “text”", a snippet "Removed snippet “name”". The
// row's words are cut to a short phrase.
QString removed(const NavigableRow& row);
// The selection bar's Delete: "Removed 1 item", "Removed 3 items".
QString removedItems(int count);
// After Ctrl+A: "3 items selected", "1 item selected", "No items selected".
QString selected(int count);

} // namespace PickerSpokenNotices

} // namespace quorvane

#pragma once

namespace quorvane {

// The picker's list paints its rows, so a screen reader would find one
// flat list of names and none of the buttons drawn on a row. Once
// installed, the list reads as list items (one for each row, the section
// headers and the empty state as plain text) whose children are the
// buttons the row draws, each named by its help text and pressed as a
// click presses it. A row is reported on screen only while it is: its
// window shown and the row within the list's view.
void installPickerListAccessibility();

class PickerListView;

// Tells a screen reader where the keyboard is in `list` once it moved: the
// row the keyboard highlights is the selected one, and, while the list
// has the keyboard, the focused one (or its button that has the
// keyboard), with a focus event as the highlight moves. Only what changed
// since the last call is told.
void announcePickerListFocus(PickerListView& list);
// The same, after `list` came to stand for another tab while it kept the
// keyboard: the list is told under its new name first.
void announcePickerListAnew(PickerListView& list);

} // namespace quorvane

#pragma once

#include "platform/GlobalKeyboard.h"

#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace quorvane {

// How what is on the clipboard is made to land where the user types: in
// one of our own text fields by its paste(), else in another program by
// the key that program pastes the clipboard with — Ctrl+V; Ctrl+Shift+V in
// most terminals, where Ctrl+V does not paste; Shift+Insert for xterm and
// its kin, which paste the PRIMARY selection with it.
//
// The terminal keys are for our own pastes (a pick, a queue step, a board
// key). A Ctrl+V the user tapped is typed on as Ctrl+V: in a terminal it
// means what the program there makes of it (vim's block select, the
// shell's literal next), never a paste we put in its place.
namespace SyntheticPaste {

enum class Route {
    WindowField,    // a field of a window of ours
    External,       // the front window, by a typed stroke
    Withheld,       // nowhere: the window to paste into has gone
};

// The stroke that pastes the clipboard into a window of this WM_CLASS
// class name, compared case-insensitively.
PasteStroke strokeForWindowClass(const QString& wmClass);
QString routeName(Route route);
QString strokeName(PasteStroke stroke);

// Main thread: pastes into `field`, or, when none is given, into the field
// of ours that had the focus last; nothing when it no longer takes a
// paste. A text known to be on the clipboard (`text`, ours) is put in as
// the field puts in a pasted text, without reading the clipboard back
// through the display server; else the field pastes the clipboard.
void pasteIntoField(QPointer<QWidget> field, const std::optional<QString>& text);

} // namespace SyntheticPaste

} // namespace quorvane

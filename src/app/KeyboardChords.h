#pragma once

#include "platform/GlobalKeyboard.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The chords the desktop-wide keyboard routing grabs and tells apart: the
// gesture's Ctrl+V, the plain-text paste, Escape, and the board keys
// (Super+Alt with 1-9, 0, A-Z).
class KeyboardChords {
public:
    static KeyChord ctrlV() { return Qt::CTRL | Qt::Key_V; }
    static KeyChord ctrlShiftV() { return Qt::CTRL | Qt::SHIFT | Qt::Key_V; }
    static KeyChord escape() { return KeyChord(Qt::Key_Escape); }

    // The modifiers a chord is told by; the lock keys are not among them.
    static Qt::KeyboardModifiers held(const KeyEvent& event);
    // Only Ctrl+V itself is the gesture: Ctrl+Alt+V, Ctrl+Super+V and the
    // like are other programs' shortcuts and must reach them unchanged.
    static bool isPlainCtrl(const KeyEvent& event);

    // Board item (0-35) of Super+Alt with 1-9, 0, A-Z.
    static std::optional<int> boardItemIndex(Qt::Key key, Qt::KeyboardModifiers modifiers);
    static QList<KeyChord> boardChords();

    // What the user is told when another program holds `chord`.
    static QString shortcutTakenMessage(const KeyChord& chord);
};

} // namespace quorvane

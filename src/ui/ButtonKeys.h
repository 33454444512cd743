#pragma once

#include <QKeyEvent>

namespace quorvane {

// Return or Enter with no modifier but the keypad's: the key that presses
// the button holding the keyboard, as Space does.
inline bool isPressKey(const QKeyEvent& event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
           && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace quorvane

#pragma once

#include <QAbstractButton>
#include <QKeyEvent>

namespace quorvane {

// Return or Enter with no modifier but the keypad's: the key that presses
// the button holding the keyboard, as Space does.
inline bool isPressKey(const QKeyEvent& event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
           && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Presses `button` on such a key, once however long it is held; false for
// any other key, which the button handles as it would.
inline bool pressOnKey(QAbstractButton& button, QKeyEvent* event)
{
    if (!isPressKey(*event))
        return false;
    if (!event->isAutoRepeat())
        button.click();
    event->accept();
    return true;
}

} // namespace quorvane

#pragma once

class QWidget;

namespace quorvane {

class KeyboardOwner;

// Centres `window` on the screen under the pointer (else the primary
// screen), where the user is looking, and brings it forward with the
// keyboard, taken through `keyboard`.
void presentCentredOnPointerScreen(QWidget* window, KeyboardOwner& keyboard);
// Brings `window` forward with the keyboard, taken through `keyboard`.
void bringForward(QWidget* window, KeyboardOwner& keyboard);

} // namespace quorvane

#pragma once

class QWidget;

namespace quorvane {

// Centres `window` on the screen under the pointer (else the primary
// screen), where the user is looking, and brings it forward with the focus.
void presentCentredOnPointerScreen(QWidget* window);

} // namespace quorvane

#pragma once

class QWidget;

namespace quorvane {

// Tab and Shift+Tab inside a card that stands over other controls (an
// editor card, a form in a list): the keyboard goes round the card's own
// controls in their focus order and never leaves for what lies beneath.
namespace FocusLoop {

// Gives the keyboard to the card's control after (or before) the one that
// has it, wrapping round at either end. From outside the card, or from
// a part of it that Tab does not stop at, the first (or last) control takes
// it. Only visible, enabled controls that take Tab count. False, and the
// keyboard stays where it is, when the card has none.
bool step(QWidget* card, bool forward);

} // namespace FocusLoop

} // namespace quorvane

#pragma once

#include <QRect>

namespace quorvane {

// Where the picker opens: 620 wide, as high as the history asks for
// between 520 and 600 (72 per item plus 120 for the header and footer),
// centred in the screen's free area.
namespace PickerGeometry {

constexpr int width = 620;
constexpr int minimumHeight = 520;
constexpr int maximumHeight = 600;

int heightFor(int itemCount);
QRect frameFor(const QRect& availableGeometry, int itemCount);

} // namespace PickerGeometry

} // namespace quorvane

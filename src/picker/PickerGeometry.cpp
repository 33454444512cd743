#include "picker/PickerGeometry.h"

#include <algorithm>

namespace quorvane::PickerGeometry {

int heightFor(int itemCount)
{
    // 64-bit: a count near INT_MAX must not wrap to a small height.
    const qint64 wanted = 72LL * std::max(itemCount, 0) + 120;
    return int(std::clamp<qint64>(wanted, minimumHeight, maximumHeight));
}

QRect frameFor(const QRect& availableGeometry, int itemCount)
{
    const int height = heightFor(itemCount);
    const int midX = availableGeometry.x() + availableGeometry.width() / 2;
    const int midY = availableGeometry.y() + availableGeometry.height() / 2;
    return QRect(midX - width / 2, midY - height / 2, width, height);
}

} // namespace quorvane::PickerGeometry

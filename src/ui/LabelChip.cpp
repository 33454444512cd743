/*
 * Turns a named accent colour into the fixed RGB value painted for it, and gives a label without a
 * colour a default blue.
 */
#include "ui/LabelChip.h"

namespace quorvane {

QColor ItemLabelChip::tint() const
{
    return color ? accentColorValue(*color) : QColor(14, 122, 254);
}

QColor accentColorValue(BoardAccentColor color)
{
    switch (color) {
    case BoardAccentColor::blue:
        return QColor(91, 141, 239);
    case BoardAccentColor::purple:
        return QColor(155, 107, 219);
    case BoardAccentColor::pink:
        return QColor(232, 121, 163);
    case BoardAccentColor::red:
        return QColor(229, 89, 52);
    case BoardAccentColor::orange:
        return QColor(242, 153, 74);
    case BoardAccentColor::yellow:
        return QColor(242, 201, 76);
    case BoardAccentColor::green:
        return QColor(76, 183, 130);
    case BoardAccentColor::teal:
        return QColor(79, 182, 176);
    }
    // Reached only by a value outside the cases above, which then gets the blue of an uncoloured
    // label.
    return QColor(14, 122, 254);
}

} // namespace quorvane

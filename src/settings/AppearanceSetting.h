#pragma once

#include "store/ItemCategory.h"
#include "ui/Theme.h"

namespace quorvane {

// The look the theme takes for the stored appearance setting.
inline Appearance appearanceFor(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::light:
        return Appearance::light;
    case AppearanceMode::dark:
        return Appearance::dark;
    case AppearanceMode::system:
        break;
    }
    return Appearance::system;
}

} // namespace quorvane

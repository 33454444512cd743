#pragma once

#include "ui/Theme.h"

#include <QFont>

namespace quorvane {

// The onboarding windows set their text a little tighter than usual: a
// tracking of -0.04 times the size.
inline QFont onboardingFont(qreal size, QFont::Weight weight = QFont::Normal)
{
    QFont font = Theme::font(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.04 * size);
    return font;
}

} // namespace quorvane

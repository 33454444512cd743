#pragma once

#include "store/BoardAccentColor.h"
#include "ui/StyledText.h"

#include <QColor>
#include <QString>

#include <optional>

namespace quorvane {

// The colour of a named accent colour, as boards, labels and snippets show it.
QColor accentColorValue(BoardAccentColor color);

// The user's label on an item, as its chip shows it.
struct ItemLabelChip {
    QString label;                           // as stored, untrimmed
    std::optional<BoardAccentColor> color;
    // The tag's and capsule's colour: the label colour, else the accent.
    QColor tint() const;
    // The text: primary when the label has a colour, accent otherwise.
    ColorRole textRole() const { return color ? ColorRole::primaryText : ColorRole::accent; }
};

} // namespace quorvane

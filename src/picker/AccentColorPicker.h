#pragma once

#include "store/BoardAccentColor.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace quorvane {

class AccentColorSwatch;

// The colour row of the editor cards: "No color", then a swatch for each
// accent colour in its declared order. A click on the chosen colour takes
// it back, so the row needs no separate way to clear it.
class AccentColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit AccentColorPicker(std::optional<BoardAccentColor> color, QWidget* parent = nullptr);

    std::optional<BoardAccentColor> color() const { return m_color; }
    void setColor(std::optional<BoardAccentColor> color);

    // The swatch of a colour, or of "No color" for none.
    AccentColorSwatch* swatch(std::optional<BoardAccentColor> color) const;

    // The colour after a click on `clicked` while `current` is chosen.
    static std::optional<BoardAccentColor> afterClick(std::optional<BoardAccentColor> current,
                                                      std::optional<BoardAccentColor> clicked);

Q_SIGNALS:
    void colorChanged(std::optional<BoardAccentColor> color);

private:
    void showChoice();

    std::optional<BoardAccentColor> m_color;
    QList<AccentColorSwatch*> m_swatches;
    bool m_showingChoice = false;
};

} // namespace quorvane

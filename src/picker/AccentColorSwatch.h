#pragma once

#include "store/BoardAccentColor.h"

#include <QAbstractButton>

#include <optional>

namespace quorvane {

// One round choice of a colour row: a disc of the colour, or for no colour
// a struck-through circle. The chosen swatch is checked and wears a ring.
// Only a click inside the circle counts.
//
// The swatches of a row are radio buttons of one group: exactly one is
// checked, and a screen reader meets them as such. A click only reports
// clicked() and the row decides (a second click on the chosen colour takes
// it back); a screen reader's toggle checks the swatch itself, and the row
// takes that as the choice.
class AccentColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AccentColorSwatch(std::optional<BoardAccentColor> color, QWidget* parent = nullptr);

    std::optional<BoardAccentColor> color() const { return m_color; }
    QSize sizeHint() const override { return {side, side}; }

    static constexpr int side = 22;

protected:
    bool hitButton(const QPoint& position) const override;
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<BoardAccentColor> m_color;
};

} // namespace quorvane

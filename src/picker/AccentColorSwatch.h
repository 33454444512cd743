#pragma once

#include "store/BoardAccentColor.h"

#include <QAbstractButton>

#include <optional>

namespace quorvane {

// One round choice of a colour row: a disc of the colour, or for no colour
// a struck-through circle. The chosen swatch is checked and wears a ring.
// Only a click inside the circle counts.
//
// The row alone decides which swatch is chosen: a click, or a screen
// reader's "toggle" (which checks a button without clicking it), only
// reports clicked(), and the row answers with setChosen().
class AccentColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AccentColorSwatch(std::optional<BoardAccentColor> color, QWidget* parent = nullptr);

    std::optional<BoardAccentColor> color() const { return m_color; }
    void setChosen(bool chosen);
    QSize sizeHint() const override { return {side, side}; }

    static constexpr int side = 22;

protected:
    bool hitButton(const QPoint& position) const override;
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    void toggledFromOutside();

    std::optional<BoardAccentColor> m_color;
    bool m_settingChoice = false;
};

} // namespace quorvane

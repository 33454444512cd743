#include "picker/AccentColorPicker.h"

#include "picker/AccentColorSwatch.h"

#include <QHBoxLayout>
#include <QScopedValueRollback>

namespace quorvane {

namespace {

constexpr int kSpacing = 7;

} // namespace

AccentColorPicker::AccentColorPicker(std::optional<BoardAccentColor> color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    QList<std::optional<BoardAccentColor>> choices{std::nullopt};
    for (BoardAccentColor c : allBoardAccentColors())
        choices.append(c);
    for (const std::optional<BoardAccentColor>& choice : choices) {
        auto* swatch = new AccentColorSwatch(choice, this);
        connect(swatch, &AccentColorSwatch::clicked, this, [this, choice] { setColor(afterClick(m_color, choice)); });
        // Checked without a click: a screen reader chose this swatch.
        connect(swatch, &QAbstractButton::toggled, this, [this, choice](bool on) {
            if (on && !m_showingChoice)
                setColor(choice);
        });
        layout->addWidget(swatch);
        m_swatches.append(swatch);
    }
    layout->addStretch();
    showChoice();
}

std::optional<BoardAccentColor> AccentColorPicker::afterClick(std::optional<BoardAccentColor> current,
                                                              std::optional<BoardAccentColor> clicked)
{
    // "No color" always ends with none, like a second click on a colour.
    return clicked == current ? std::nullopt : clicked;
}

void AccentColorPicker::setColor(std::optional<BoardAccentColor> color)
{
    const bool changed = color != m_color;
    m_color = color;
    showChoice();
    if (changed)
        Q_EMIT colorChanged(m_color);
}

AccentColorSwatch* AccentColorPicker::swatch(std::optional<BoardAccentColor> color) const
{
    for (AccentColorSwatch* swatch : m_swatches)
        if (swatch->color() == color)
            return swatch;
    return nullptr;
}

void AccentColorPicker::showChoice()
{
    const QScopedValueRollback<bool> guard(m_showingChoice, true);
    // Checking one swatch of the group unchecks the others. Only the chosen
    // one is a Tab stop: Tab passes the row once, and the arrows choose
    // among its swatches.
    for (AccentColorSwatch* swatch : m_swatches) {
        const bool chosen = swatch->color() == m_color;
        if (chosen)
            swatch->setChecked(true);
        swatch->setFocusPolicy(chosen ? Qt::TabFocus : Qt::NoFocus);
    }
}

} // namespace quorvane

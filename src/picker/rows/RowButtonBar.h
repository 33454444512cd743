#pragma once

#include "picker/rows/PickerRowButtons.h"
#include "ui/StyledText.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace quorvane {

class ActionButtonView;

// One button of a pin's or a snippet's hover bar.
struct RowBarButton {
    RowButton button = RowButton::remove;
    QString icon;
    ColorRole color = ColorRole::metadataText;
    qreal rotation = 0;
    QString toolTip;
    bool destructive = false;
    bool tinted = false; // a faint accent square behind it: a suggested snippet
    bool operator==(const RowBarButton&) const = default;
};

// A place in the bar: a button, or the divider that sets remove apart.
struct RowBarEntry {
    std::optional<RowBarButton> button;
    bool isDivider() const { return !button.has_value(); }
    static RowBarEntry divider() { return {}; }
    bool operator==(const RowBarEntry&) const = default;
};

// The small bar of buttons that a quick-pin or snippet row shows while it
// is lit, on its own rounded container. Colours are taken from the
// appearance in use when the bar is built.
class RowButtonBar : public QWidget {
    Q_OBJECT
public:
    explicit RowButtonBar(const QList<RowBarEntry>& entries, QWidget* parent = nullptr);

    const QList<RowBarEntry>& entries() const { return m_entries; }
    // The button of `button`, or null when the bar has none.
    ActionButtonView* button(RowButton button) const;
    // The button at `pos` (in the bar's coordinates), if any.
    std::optional<RowButton> buttonAt(const QPoint& pos) const;

Q_SIGNALS:
    void triggered(quorvane::RowButton button);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<RowBarEntry> m_entries;
    QList<QPair<RowButton, ActionButtonView*>> m_buttons;
};

} // namespace quorvane

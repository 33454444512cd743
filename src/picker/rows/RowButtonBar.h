#pragma once

#include "picker/rows/PickerRowButtons.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace quorvane {

class ActionButtonView;

// The bar of hover buttons at the end of a lit row (a history item, a
// quick pin or a snippet), on its own rounded container. Colours are taken
// from the appearance in use when the bar is built.
class RowButtonBar : public QWidget {
    Q_OBJECT
public:
    explicit RowButtonBar(const QList<RowBarEntry>& entries, QWidget* parent = nullptr);

    // How wide a bar of `entries` is, without building one each time.
    static int widthFor(const QList<RowBarEntry>& entries);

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

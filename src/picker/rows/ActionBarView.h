#pragma once

#include "picker/rows/ItemRowModel.h"

#include <QList>
#include <QWidget>

namespace quorvane {

class ActionButtonView;

// The group of hover buttons at a history row's end, on its own rounded
// container; the divider sets remove apart from the rest.
class ActionBarView : public QWidget {
    Q_OBJECT
public:
    explicit ActionBarView(const QList<ItemRowModel::BarEntry>& entries, QWidget* parent = nullptr);

    const QList<ItemRowModel::BarEntry>& entries() const { return m_entries; }
    // The button of `action`, or null when the bar has none.
    ActionButtonView* button(ItemRowModel::Action action) const;

Q_SIGNALS:
    void triggered(quorvane::ItemRowModel::Action action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<ItemRowModel::BarEntry> m_entries;
    QList<QPair<ItemRowModel::Action, ActionButtonView*>> m_buttons;
};

} // namespace quorvane

#pragma once

#include "ui/PickerEmptyState.h"

#include <QWidget>

namespace quorvane {

// A tab's empty state on its own: the symbol, title and explanation,
// centred in the space the tab has. A screen reader reads its words.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(PickerEmptyState state, QWidget* parent = nullptr);

    PickerEmptyState state() const { return m_state; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PickerEmptyState m_state;
};

} // namespace quorvane

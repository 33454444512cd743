#pragma once

#include <QWidget>

class QHBoxLayout;

namespace quorvane {

// The bottom bar while history items are selected: a hairline along its
// top and, at the right, how many items are selected. The bar's actions
// go into actionsLayout(), left of the count.
class PickerSelectionBar : public QWidget {
    Q_OBJECT
public:
    explicit PickerSelectionBar(QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    QHBoxLayout* actionsLayout() const { return m_actions; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_actions;
    QWidget* m_countLabel;
    int m_count = 0;
};

} // namespace quorvane

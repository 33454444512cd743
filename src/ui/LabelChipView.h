#pragma once

#include "ui/LabelChip.h"

#include <QWidget>

namespace quorvane {

// The user's label on a history item: a tag symbol and the label on a
// tinted capsule, cut with an ellipsis when the row is too narrow, the
// whole label as tooltip. A double click asks for the label editor.
//
// Single clicks stop here: were they to reach the row, the first click of
// a double click would paste the item and close the picker before the
// second one could open the editor.
class LabelChipView : public QWidget {
    Q_OBJECT
public:
    explicit LabelChipView(const ItemLabelChip& chip, QWidget* parent = nullptr);

    const ItemLabelChip& chip() const { return m_chip; }
    // The label as drawn, after any cut.
    QString shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void editRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ItemLabelChip m_chip;
};

} // namespace quorvane

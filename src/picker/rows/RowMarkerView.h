#pragma once

#include "picker/rows/ItemRowModel.h"

#include <QWidget>

namespace quorvane {

// The 26 x 26 mark at a history row's start: the row's digit in a circle
// (first nine rows), a dot (later rows), or for a selected row an accent
// disc with a check mark or its place in the selection order.
class RowMarkerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 26;

    explicit RowMarkerView(QWidget* parent = nullptr);

    void setMarker(const ItemRowModel::Marker& marker, bool rowIsActive);
    ItemRowModel::Marker marker() const { return m_marker; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ItemRowModel::Marker m_marker;
    bool m_active = false;
};

} // namespace quorvane

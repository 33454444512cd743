#pragma once

#include "boards/panel/PanelDialogCard.h"

#include <QWidget>

namespace quorvane {

// A rounded box in the input fill, for a dialog's text area and its list of
// choices; the choices' box is fainter and has a border.
class PanelInputBox : public QWidget {
public:
    PanelInputBox(qreal fillOpacity, bool border, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_fillOpacity;
    bool m_border;
};

} // namespace quorvane

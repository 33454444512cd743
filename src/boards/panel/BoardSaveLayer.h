#pragma once

#include "boards/panel/PanelDialogLayer.h"

class QLineEdit;

namespace quorvane {

class BoardSaveFlow;
class PanelPillButton;

// Draws the save flow's shown step over the panel's content: the close or
// open confirmation (Discard, Cancel, Save), the save dialog that names a
// board, or the failure of a save with saving as a new board offered.
// Hidden while no such step is shown. A click on the dimmed backdrop
// cancels the save dialog while its name is blank.
class BoardSaveLayer : public PanelDialogLayer {
    Q_OBJECT
public:
    BoardSaveLayer(BoardSaveFlow& flow, QWidget* parent);

    QLineEdit* nameField() const { return m_nameField; }

protected:
    void placeCard() override;
    void backdropPressed(QMouseEvent* event) override;
    void escapePressed() override { cancel(); }

private:
    void rebuild();
    void cancel();

    BoardSaveFlow& m_flow;
    QWidget* m_card = nullptr;
    QLineEdit* m_nameField = nullptr;
};

} // namespace quorvane

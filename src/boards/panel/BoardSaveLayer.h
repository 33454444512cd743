#pragma once

#include <QWidget>

class QLineEdit;

namespace quorvane {

class BoardSaveFlow;
class PanelPillButton;

// Draws the save flow's shown step over the panel's content: the close or
// open confirmation (Discard, Cancel, Save), the save dialog that names a
// board, or the failure of a save with saving as a new board offered.
// Hidden while no such step is shown. A click on the dimmed backdrop
// cancels the save dialog while its name is blank.
class BoardSaveLayer : public QWidget {
    Q_OBJECT
public:
    BoardSaveLayer(BoardSaveFlow& flow, QWidget* parent);

    QLineEdit* nameField() const { return m_nameField; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void cancel();

    BoardSaveFlow& m_flow;
    QWidget* m_dragStrip = nullptr; // the header's band still moves the panel
    QWidget* m_card = nullptr;
    QLineEdit* m_nameField = nullptr;
};

} // namespace quorvane

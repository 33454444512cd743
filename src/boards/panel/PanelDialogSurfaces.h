#pragma once

#include <QWidget>

namespace quorvane {

// The card of a dialog over the board panel: the elevated surface with a
// hairline border. A click on it stays on it, so it never reaches the
// backdrop behind.
class PanelDialogCard : public QWidget {
public:
    explicit PanelDialogCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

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

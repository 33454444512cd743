#pragma once

#include <QWidget>

class QPainter;

namespace quorvane {

// The card of a dialog drawn over the board panel: a rounded surface with a
// thin border. A click on the card stays with the card, so the layer behind
// it sees only clicks on its dimmed backdrop.
class PanelDialogCard : public QWidget {
    Q_OBJECT
public:
    explicit PanelDialogCard(QWidget* parent);

    // The dimmed backdrop behind a card: black at half opacity over the
    // panel's rounded shape.
    static void paintBackdrop(QPainter& painter, const QRect& panel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace quorvane

#pragma once

#include <QWidget>

class QColor;
class QHBoxLayout;
class QLabel;
class QPainter;
class QVBoxLayout;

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

    // The band at the top of a dialog layer that still moves the panel,
    // as tall as the panel's header.
    static constexpr int panelHeaderHeight = 46;

    // A card as large as the layer allows within `margin` of its edges,
    // at most `maxSize`, centred.
    static QRect centred(const QSize& layer, int margin, const QSize& maxSize);

    // The card's column of contents, `margin` from its edges.
    QVBoxLayout* makeColumn(int margin, int spacing);
    // Adds the title row to `column`: `symbol` when there is one, the title
    // in the dialogs' title font, then space; a dialog adds what ends the row.
    static QHBoxLayout* addTitleRow(QVBoxLayout* column, QWidget* symbol, const QString& title, int spacing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// Sets the colour a dialog's label is drawn in.
void setLabelColour(QLabel* label, const QColor& color);

} // namespace quorvane

#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace quorvane {

// An indeterminate circular progress indicator: an arc that turns while
// the spinner is visible. Hidden, it runs no timer.
class ActivitySpinner : public QWidget {
    Q_OBJECT
public:
    explicit ActivitySpinner(int side, QWidget* parent = nullptr);

    bool isSpinning() const;
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_side;
    int m_angle = 0;
    QTimer* m_timer;
};

} // namespace quorvane

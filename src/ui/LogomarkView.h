#pragma once

#include <QWidget>

namespace quorvane {

// The product logo in a square of the given side, as the welcome window,
// the quick guide and the about page show it. Its scale about the centre
// can change without moving anything around it (a breathing logo).
class LogomarkView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal logoScale READ logoScale WRITE setLogoScale)
public:
    explicit LogomarkView(int side, QWidget* parent = nullptr);

    qreal logoScale() const { return m_scale; }
    void setLogoScale(qreal scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_side;
    qreal m_scale = 1.0;
};

} // namespace quorvane

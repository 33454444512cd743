#pragma once

#include <QWidget>

namespace quorvane {

// The Quorvane mark, drawn square at `size` pixels, as the welcome window,
// the quick guide and the settings' about page show it. It stands on a tile
// of its own, so one drawing serves light and dark backgrounds. Its scale
// about the centre can change without moving anything around it (a
// breathing logo).
class LogomarkView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal logoScale READ logoScale WRITE setLogoScale)
public:
    explicit LogomarkView(int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

    qreal logoScale() const { return m_scale; }
    void setLogoScale(qreal scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    qreal m_scale = 1.0;
};

} // namespace quorvane

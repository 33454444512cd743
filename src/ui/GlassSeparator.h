#pragma once

#include <QWidget>

class QPainter;

namespace quorvane {

// The hairline between sections: a half-pixel rule in the separator colour
// across the width it is given.
class GlassSeparator : public QWidget {
    Q_OBJECT
public:
    explicit GlassSeparator(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {0, 1}; }
    QSize minimumSizeHint() const override { return {0, 1}; }

    // The rule from `left` along `width`, its top at `top`.
    static void paint(QPainter& painter, qreal left, qreal top, qreal width);

    static constexpr qreal thickness = 0.5;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane

#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace quorvane {

// The shared look of small chips, counts and compact buttons: the content on
// a capsule in the badge fill, with a hairline border drawn inside the
// capsule's edge, so a pill is exactly as large as its content and two pills
// edge to edge never overlap. The pill adds no margins: the content brings
// its own.
//
// Painted views call paintBackground() before their content and
// paintBorder() after it; widget trees wrap the content in a GlassPill.
class GlassPill : public QWidget {
    Q_OBJECT
public:
    explicit GlassPill(QWidget* content = nullptr, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    static QPainterPath capsule(const QRectF& frame);
    static void paintBackground(QPainter& painter, const QRectF& frame);
    static void paintBorder(QPainter& painter, const QRectF& frame);

    static constexpr qreal borderWidth = 0.5;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content = nullptr;
    QWidget* m_border = nullptr; // in front of the content
};

} // namespace quorvane

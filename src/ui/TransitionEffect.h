#pragma once

#include <QGraphicsEffect>
#include <QPointF>

namespace quorvane {

// Draws its widget faded and, while it comes in, either grown about its
// centre from 96 % of its size or shifted in from an edge: an element that
// appears fades in as it grows or moves into place. `progress` runs from
// 0 (not seen) to 1 (whole).
class TransitionEffect : public QGraphicsEffect {
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    static constexpr qreal startScale = 0.96;

    explicit TransitionEffect(QObject* parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    // Growing comes with fading in; a leaving element keeps its size.
    void setGrows(bool grows);
    bool grows() const { return m_grows; }
    // Where the element is drawn at progress 0, relative to its place; at 1
    // it is in place. A shifted element does not grow.
    void setShift(QPointF shift);
    QPointF shift() const { return m_shift; }

    qreal opacity() const { return m_progress; }
    qreal scale() const;
    QPointF offset() const { return m_shift * (1 - m_progress); }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    qreal m_progress = 1;
    bool m_grows = true;
    QPointF m_shift;
};

} // namespace quorvane

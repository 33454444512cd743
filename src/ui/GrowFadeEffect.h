#pragma once

#include <QGraphicsEffect>

namespace quorvane {

// Draws its widget faded and, while it comes in, scaled about its centre:
// an element that appears grows from 96 % of its size as it fades in; one
// that leaves only fades. `progress` runs from 0 (not seen) to 1 (whole).
class GrowFadeEffect : public QGraphicsEffect {
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    static constexpr qreal startScale = 0.96;

    explicit GrowFadeEffect(QObject* parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    // Growing comes with fading in; a leaving element keeps its size.
    void setGrows(bool grows);
    bool grows() const { return m_grows; }

    qreal opacity() const { return m_progress; }
    qreal scale() const;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_progress = 1;
    bool m_grows = true;
};

} // namespace quorvane

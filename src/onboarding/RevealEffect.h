#pragma once

#include <QGraphicsEffect>

namespace quorvane {

// How an element of the onboarding window comes in: it fades from clear,
// and may also rise a few pixels into place or grow from a little smaller,
// about its centre or its top edge. `progress` runs from 0 (not yet seen)
// to 1 (in place).
class RevealEffect : public QGraphicsEffect {
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    struct Start {
        qreal scale = 1.0;    // size at progress 0
        qreal offsetY = 0;    // pixels below its place at progress 0
        bool scaleFromTop = false;
    };

    explicit RevealEffect(Start start, QObject* parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);

    qreal opacity() const;
    qreal scale() const;
    qreal offsetY() const;

protected:
    void draw(QPainter* painter) override;

private:
    Start m_start;
    qreal m_progress = 0;
};

} // namespace quorvane

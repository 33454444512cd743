#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractAnimation;

namespace quorvane {

// The practice step's card: an empty circle, then "Hold [Ctrl+V] for
// 1 second". While it waits the key cap's accent outline breathes; once a
// hold is reported the circle fills with a check mark, a ring ripples out
// of it, the border turns green and the words brighten.
class GestureCheckRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal doneProgress READ doneProgress WRITE setDoneProgress)
    Q_PROPERTY(qreal keyCapPulse READ keyCapPulse WRITE setKeyCapPulse)
    Q_PROPERTY(qreal rippleScale READ rippleScale WRITE setRippleScale)
    Q_PROPERTY(qreal rippleOpacity READ rippleOpacity WRITE setRippleOpacity)
public:
    explicit GestureCheckRow(QWidget* parent = nullptr);

    static QString keyCapText() { return QStringLiteral("Ctrl+V"); }

    // Back to waiting, nothing moving.
    void reset();
    // The accent outline starts to breathe (not where animations are off).
    void startPulse();
    // The hold was shown.
    void showDone();
    bool isDone() const { return m_done; }
    bool isPulsing() const { return !m_pulse.isNull(); }

    qreal doneProgress() const { return m_doneProgress; }
    void setDoneProgress(qreal value);
    qreal keyCapPulse() const { return m_keyCapPulse; }
    void setKeyCapPulse(qreal value);
    qreal rippleScale() const { return m_rippleScale; }
    void setRippleScale(qreal value);
    qreal rippleOpacity() const { return m_rippleOpacity; }
    void setRippleOpacity(qreal value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The centre of the check circle, for the ripple.
    QPointF circleCentre() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void stopPulse();
    QRectF card() const;

    bool m_done = false;
    qreal m_doneProgress = 0;
    qreal m_keyCapPulse = 0;
    qreal m_rippleScale = 1;
    qreal m_rippleOpacity = 0;
    QPointer<QAbstractAnimation> m_pulse;
};

} // namespace quorvane

#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QPropertyAnimation;

namespace quorvane {

// The message of a failed action, on a red capsule over the bottom edge of
// the list. It rises from the edge while fading in, and sinks back fading
// out when the message goes. It never takes the mouse.
class ErrorCapsule : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal reveal READ reveal WRITE setReveal)
public:
    explicit ErrorCapsule(QWidget* parent);

    void setMessage(const std::optional<QString>& message);
    QString message() const { return m_message; }
    bool isShowing() const { return m_showing; }
    void setAnimationDuration(int ms) { m_durationMs = ms; }

    // Keeps the capsule at the bottom centre of its parent.
    void reposition();

    qreal reveal() const { return m_reveal; }
    void setReveal(qreal reveal);

    static constexpr int bottomLift = 12;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(qreal target);

    QString m_message;
    bool m_showing = false;
    qreal m_reveal = 0;
    int m_durationMs = 200;
    QPointer<QPropertyAnimation> m_animation;
};

} // namespace quorvane

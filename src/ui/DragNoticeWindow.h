#pragma once

#include <QEasingCurve>
#include <QPainterPath>
#include <QString>
#include <QWidget>

#include <functional>

namespace quorvane {

// The toast's window in its drag-notice style: white words on a dark
// capsule. It takes no clicks and never the keyboard.
class DragNoticeWindow : public QWidget {
    Q_OBJECT
public:
    DragNoticeWindow(const QString& message, bool composited);

    QString message() const { return m_message; }

    // Animates the window's opacity; `done` runs at the end, at once when
    // there is no time to fade.
    void fadeTo(qreal opacity, int durationMs, const QEasingCurve& curve, std::function<void()> done = {});

    static constexpr int capsuleHeight = 36;
    // The capsule's bottom edge lies this far below the top of the screen's
    // free area.
    static constexpr int bottomFromTop = 80;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPainterPath capsule() const;

    QString m_message;
};

} // namespace quorvane

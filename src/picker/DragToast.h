#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace quorvane {

class CompositorProbe;

// The notice after a drag that also put its text on the clipboard ("Text
// ready — press Ctrl+V to paste"): white words on a dark capsule near the
// top of the primary screen, for a little over two seconds. It takes no
// clicks and never the keyboard. A new notice replaces the one shown.
class DragToast : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int fadeInMs = 150;
        int visibleMs = 2200; // from the start of the fade-in to the start of the fade-out
        int fadeOutMs = 300;
    };

    static DragToast& shared();

    void show(const QString& message);
    void setTimings(const Timings& timings) { m_timings = timings; }
    // Not owned; by default the X server is asked.
    void setCompositor(CompositorProbe* compositor) { m_compositor = compositor; }

    // The notice now shown or fading out, if any.
    QWidget* window() const { return m_window; }
    QString message() const { return m_message; }

    static constexpr int height = 36;
    // The capsule's bottom edge lies this far below the top of the screen's
    // free area.
    static constexpr int bottomFromTop = 80;

private:
    DragToast();
    ~DragToast() override;
    bool composited();
    void dismiss();

    Timings m_timings;
    CompositorProbe* m_compositor = nullptr;
    std::unique_ptr<CompositorProbe> m_ownCompositor;
    QPointer<QWidget> m_window;
    QString m_message;
    QTimer m_dismissTimer;
};

} // namespace quorvane

#pragma once

#include "ui/ToastWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

namespace quorvane {

class CompositorProbe;

// The short notice after an action whose result is not otherwise visible:
// a checkmark and one line of text in the top-right corner of the primary
// screen for about 1.6 s. At most one is shown; a new one replaces it at
// once and gets its full time.
class Toast : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int fadeInMs = 180;
        int visibleMs = 1600; // from the start of the fade-in to the start of the fade-out
        int fadeOutMs = 220;
    };

    // Callable from any thread: the toast is built later on the main
    // thread, also when called there, so toasts from one thread appear in
    // the order asked.
    static void show(const QString& message);

    // Main thread only.
    static Toast& shared();

    void setTimings(const Timings& timings) { m_timings = timings; }
    Timings timings() const { return m_timings; }
    // Fades show only where a compositor draws window opacity; without it
    // the toast comes and goes at once. Not owned; by default the X server
    // is asked.
    void setCompositor(CompositorProbe* compositor) { m_compositor = compositor; }

    // The toast now shown or fading out, if any.
    ToastWindow* window() const { return m_window; }

    static constexpr int screenMargin = 20;

private:
    Toast();
    ~Toast() override;

    void showNow(const QString& message);
    void dismiss();
    bool composited();

    Timings m_timings;
    CompositorProbe* m_compositor = nullptr;
    std::unique_ptr<CompositorProbe> m_ownCompositor;
    QPointer<ToastWindow> m_window;
    QTimer m_dismissTimer;
};

} // namespace quorvane

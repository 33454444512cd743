#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace quorvane {

class CompositorProbe;
class DragNoticeWindow;
class FrontApplication;
class ToastWindow;

// The short notice after an action whose result is not otherwise visible.
// At most one is shown; a new one replaces it at once and gets its full
// time. Its style says how it looks and where it shows.
class Toast : public QObject {
    Q_OBJECT
public:
    enum class Style {
        // A checkmark and one line of text in the top-right corner of the
        // screen the user works on, for about 1.6 s.
        checkmark,
        // The same with the warning triangle: a request refused ("… is
        // already in your custom list"), an action that failed or did only
        // part of its work.
        problem,
        // After a drag that also put its text on the clipboard ("Text ready
        // — press Ctrl+V to paste"): white words on a dark capsule near the
        // top of the screen the user works on, for a little over two seconds.
        dragNotice,
    };

    struct Timings {
        int fadeInMs = 180;
        int visibleMs = 1600; // from the start of the fade-in to the start of the fade-out
        int fadeOutMs = 220;
    };

    // Callable from any thread: the toast is built later on the main
    // thread, also when called there, so toasts from one thread appear in
    // the order asked.
    static void show(const QString& message, Style style = Style::checkmark);
    // The same, shown before this returns when asked on the main thread
    // with no toast still on its way: for a notice that tells of a change
    // as it happens, which a screen reader hears with the focus move the
    // change makes, not after the window is drawn again. Elsewhere, or
    // behind toasts on their way, as show().
    static void showAtOnce(const QString& message, Style style = Style::checkmark);

    // Main thread only.
    static Toast& shared();

    // The card styles share one set of timings, the drag notice has its own.
    void setTimings(const Timings& timings, Style style = Style::checkmark);
    Timings timings(Style style = Style::checkmark) const;
    // Fades show only where a compositor draws window opacity; without one
    // (or without a probe) the toast comes and goes at once. Not owned.
    void setCompositor(CompositorProbe* compositor) { m_compositor = compositor; }
    // Which window the user works in, whose screen the toast shows on;
    // without it, the pointer's screen. Not owned.
    void setFrontApplication(FrontApplication* front) { m_front = front; }

    // The toast now shown or fading out, if any, in either style.
    QWidget* shownWindow() const { return m_window; }
    // The same window, when it is a card toast or a drag notice.
    ToastWindow* window() const;
    DragNoticeWindow* dragNotice() const;

    static constexpr int screenMargin = 20;

private:
    Toast();
    ~Toast() override;

    void showNow(const QString& message, Style style);
    void dismiss();
    bool composited() const;

    Timings m_checkmarkTimings;
    Timings m_dragNoticeTimings{150, 2200, 300};
    Style m_style = Style::checkmark;
    CompositorProbe* m_compositor = nullptr;
    FrontApplication* m_front = nullptr;
    QPointer<QWidget> m_window;
    QTimer m_dismissTimer;
};

} // namespace quorvane

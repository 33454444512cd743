#pragma once

#include "ui/FloatingCardWindow.h"
#include "app/QueueBadgeView.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace quorvane {

class CompositorProbe;
class FrontApplication;
class PasteQueue;
class WindowDesktops;

// The small floating badge of a running paste queue, in the top-right
// corner of the screen the user works on: which items are pasted, which one the next
// Ctrl+V pastes, and a button to cancel the queue. It never takes the
// keyboard, neither when shown nor when clicked, so the pastes keep going
// to the window in front.
//
// The picker shows it after starting a queue; the keyboard monitor updates
// it after each queued paste, turns it into the "Queue complete!" notice
// after the last one, and dismisses it when Escape stops the queue.
// Main thread only.
class QueueBadgeWindow : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int fadeInMs = 200;
        int fadeOutMs = 200;
        int doneVisibleMs = 2000; // from showDone() to the start of the fade-out
        int scrollMs = 200;       // the list bringing the current row to its middle
    };

    static QueueBadgeWindow& shared();

    // Shows the running queue, fading in from transparent also when the
    // badge is already up; placed and sized for the queue's length. Cancels
    // the dismissal of an earlier queue's badge that is still due.
    void show();
    // Shows the queue's new position; nothing when the badge is not shown.
    void update();
    // Shows "Queue complete!" in place of the list, and dismisses the badge
    // after its time.
    void showDone();
    // Fades the badge out and lets the window go.
    void dismiss();

    void setTimings(const Timings& timings) { m_timings = timings; }
    Timings timings() const { return m_timings; }
    // Fades show only where a compositor draws window opacity; without it
    // (or without a probe) the badge comes and goes at once. Not owned.
    void setCompositor(CompositorProbe* compositor) { m_compositor = compositor; }
    // The queue shown and stopped by the cancel button; not owned. Given
    // before the badge is first shown; a badge made for another queue goes.
    void setQueue(PasteQueue* queue);
    // Puts the badge on every virtual desktop; not owned. Without it the
    // badge stays where the window manager puts it.
    void setWindowDesktops(WindowDesktops* desktops) { m_desktops = desktops; }
    // Which window the user works in, whose screen the badge shows on;
    // without it, the pointer's screen. Not owned.
    void setFrontApplication(FrontApplication* front) { m_front = front; }

    // The badge now shown or fading out, if any.
    FloatingCardWindow* window() const { return m_window; }
    QueueBadgeView* view() const { return m_view; }

    static constexpr int rightMargin = 15;
    static constexpr int topMargin = 20;
    static constexpr int initialHeight = 300;
    // 40 per item below a 62-pixel header, up to 450 (ten items or more).
    static int cardHeight(int itemCount);

private:
    QueueBadgeWindow();
    ~QueueBadgeWindow() override;

    PasteQueue& queue() const;
    void dropWindow();
    bool composited();
    void createWindow(bool composited);
    void positionWindow();
    void cancel();

    Timings m_timings;
    CompositorProbe* m_compositor = nullptr;
    QPointer<PasteQueue> m_queue;
    WindowDesktops* m_desktops = nullptr;
    FrontApplication* m_front = nullptr;
    QPointer<FloatingCardWindow> m_window;
    QPointer<QueueBadgeView> m_view;
    QTimer m_doneTimer;
};

} // namespace quorvane

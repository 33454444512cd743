/*
 * Turns requests for short notices into one window at a time: faded in, left up for a set time,
 * faded out and deleted. show() and showAtOnce() both lead to showNow(), which removes the window
 * still up, builds the next and starts the single dismiss timer, whose timeout runs dismiss(). A
 * count of queued requests, shared between threads, keeps an immediate one from overtaking them.
 * Whether to fade is asked of the compositor probe afresh at each showing and each dismissal.
 */
#include "ui/Toast.h"

#include "platform/CompositorProbe.h"
#include "ui/DragNoticeWindow.h"
#include "ui/TimingCurves.h"
#include "ui/ToastWindow.h"
#include "ui/WorkScreen.h"

#include <QApplication>
#include <QScreen>
#include <QThread>

#include <atomic>

namespace quorvane {

namespace {

// Both windows fade the same way; only their classes differ.
void fade(QWidget* window, qreal to, int ms, const QEasingCurve& curve, std::function<void()> done = {})
{
    // A window of neither class gets no fade, and `done` is then never called.
    if (auto* card = qobject_cast<ToastWindow*>(window))
        card->fadeTo(to, ms, curve, std::move(done));
    else if (auto* notice = qobject_cast<DragNoticeWindow*>(window))
        notice->fadeTo(to, ms, curve, std::move(done));
}

QWidget* makeWindow(const QString& message, Toast::Style style, bool composited, QScreen* screen)
{
    switch (style) {
    case Toast::Style::dragNotice: {
        // Centred on the whole screen's width but measured down from the available area, so space
        // reserved by a panel along the top is left out.
        auto* window = new DragNoticeWindow(message, composited);
        if (screen)
            window->move(screen->geometry().center().x() - window->width() / 2,
                         screen->availableGeometry().top() + DragNoticeWindow::bottomFromTop
                             - DragNoticeWindow::capsuleHeight);
        return window;
    }
    case Toast::Style::problem:
    case Toast::Style::checkmark:
        break;
    }
    // The drag notice has returned above, so what is not a problem here is a checkmark.
    const auto mark = style == Toast::Style::problem ? ToastView::Mark::problem : ToastView::Mark::done;
    auto* window = new ToastWindow(message, composited, mark);
    if (screen)
        window->placeCard(screen->availableGeometry(), Toast::screenMargin, Toast::screenMargin);
    return window;
}

} // namespace

Toast::Toast()
{
    m_dismissTimer.setSingleShot(true);
    // A coarse timer may be 5 % off, which is 80 ms on a stay of 1600 ms.
    m_dismissTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dismissTimer, &QTimer::timeout, this, &Toast::dismiss);
}

Toast::~Toast() = default;

Toast& Toast::shared()
{
    static Toast* toast = new Toast; // lives as long as the application
    return *toast;
}

namespace {

// Toasts asked and not built yet: one asked at once waits behind them.
std::atomic<int> s_onTheirWay{0};

} // namespace

void Toast::show(const QString& message, Style style)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Counted before the post, and only once there is an application to deliver it, so a later
    // showAtOnce() sees this toast while it still waits in the event queue.
    ++s_onTheirWay;
    QMetaObject::invokeMethod(app, [message, style] {
        --s_onTheirWay;
        shared().showNow(message, style);
    }, Qt::QueuedConnection);
}

void Toast::showAtOnce(const QString& message, Style style)
{
    QCoreApplication* app = QCoreApplication::instance();
    // With one toast queued the count is 1, so this one queues too. Shown now, it would be
    // replaced by the older one as soon as that was delivered.
    if (!app || QThread::currentThread() != app->thread() || s_onTheirWay > 0) {
        show(message, style);
        return;
    }
    shared().showNow(message, style);
}

void Toast::setTimings(const Timings& timings, Style style)
{
    (style == Style::dragNotice ? m_dragNoticeTimings : m_checkmarkTimings) = timings;
}

Toast::Timings Toast::timings(Style style) const
{
    return style == Style::dragNotice ? m_dragNoticeTimings : m_checkmarkTimings;
}

ToastWindow* Toast::window() const
{
    return qobject_cast<ToastWindow*>(m_window.data());
}

DragNoticeWindow* Toast::dragNotice() const
{
    return qobject_cast<DragNoticeWindow*>(m_window.data());
}

bool Toast::composited() const
{
    return m_compositor && m_compositor->isCompositing();
}

void Toast::showNow(const QString& message, Style style)
{
    // Otherwise the old toast's timeout could fall on the new window and cut its stay short.
    m_dismissTimer.stop();
    if (m_window) {
        // Replaced at once, without a fade; its own fade dies with it.
        m_window->hide();
        m_window->deleteLater();
        m_window = nullptr;
    }

    const bool fades = composited();
    QWidget* window = makeWindow(message, style, fades, WorkScreen::current(m_front));
    // Set before show(), so a window about to fade in does not flash up at full opacity.
    window->setWindowOpacity(fades ? 0.0 : 1.0);
    window->show();
    m_window = window;
    m_style = style;
    if (fades)
        fade(window, 1.0, timings(style).fadeInMs, TimingCurves::easeOut());
    // Runs alongside the fade-in: of the card's default 1600 ms, 180 go to fading in and 1420
    // remain at full opacity.
    m_dismissTimer.start(timings(style).visibleMs);
}

void Toast::dismiss()
{
    // The callback keeps its own guarded pointer, since during the fade the window may be deleted
    // or m_window may pass to a newer toast.
    QPointer<QWidget> window = m_window;
    if (!window)
        return;
    auto remove = [this, window] {
        if (!window)
            return;
        window->hide();
        window->deleteLater();
        // A newer toast's window must not be forgotten when an older fade ends.
        if (m_window == window)
            m_window = nullptr;
    };
    if (composited())
        fade(window, 0.0, timings(m_style).fadeOutMs, TimingCurves::easeIn(), remove);
    else
        remove();
}

} // namespace quorvane

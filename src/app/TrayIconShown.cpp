/*
 * Finds the icon's windows by comparing the application's window list before and after show(),
 * which the constructor calls itself. An Expose event on one of them or the timer, whichever comes
 * first, leads to tell(), which runs the callback.
 */
#include "app/TrayIconShown.h"

#include <QEvent>
#include <QGuiApplication>

#include <utility>

namespace quorvane {

TrayIconShown::TrayIconShown(const std::function<void()>& show, std::chrono::milliseconds longest,
                             std::function<void()> shown, QObject* parent)
    : QObject(parent), m_shown(std::move(shown))
{
    const QWindowList before = QGuiApplication::allWindows();
    show();
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (before.contains(window))
            continue;
        // Already exposed, so there is nothing to wait for: the emptied list makes the timer below
        // start with 0 ms.
        if (window->isExposed()) {
            m_windows.clear();
            break;
        }
        m_windows.append(window);
        window->installEventFilter(this);
    }
    m_longest.setSingleShot(true);
    connect(&m_longest, &QTimer::timeout, this, &TrayIconShown::tell);
    // Told from the event loop in every case, never from inside the caller.
    m_longest.start(m_windows.isEmpty() ? std::chrono::milliseconds(0) : longest);
}

bool TrayIconShown::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose) {
        // Told after the window has dealt with its exposure.
        auto* window = qobject_cast<QWindow*>(watched);
        if (window && window->isExposed() && !m_told)
            QMetaObject::invokeMethod(this, &TrayIconShown::tell, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TrayIconShown::tell()
{
    // Several exposures may each have queued a call, and the timer may fire as well; the flag lets
    // the first through.
    if (std::exchange(m_told, true))
        return;
    m_longest.stop();
    for (const QPointer<QWindow>& window : std::as_const(m_windows))
        if (window)
            window->removeEventFilter(this);
    m_windows.clear();
    if (m_shown)
        m_shown();
}

} // namespace quorvane

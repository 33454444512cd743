#include "ui/Toast.h"

#include "ui/TimingCurves.h"
#include "ui/ToastWindow.h"
#include "platform/x11/X11CompositorProbe.h"

#include <QApplication>
#include <QScreen>

namespace quorvane {

Toast::Toast()
{
    m_dismissTimer.setSingleShot(true);
    m_dismissTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dismissTimer, &QTimer::timeout, this, &Toast::dismiss);
}

Toast::~Toast() = default;

Toast& Toast::shared()
{
    static Toast* toast = new Toast; // lives as long as the application
    return *toast;
}

void Toast::show(const QString& message)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [message] { shared().showNow(message); }, Qt::QueuedConnection);
}

bool Toast::composited()
{
    if (!m_compositor) {
        if (!m_ownCompositor)
            m_ownCompositor = std::make_unique<X11CompositorProbe>();
        m_compositor = m_ownCompositor.get();
    }
    return m_compositor->isCompositing();
}

void Toast::showNow(const QString& message)
{
    m_dismissTimer.stop();
    if (m_window) {
        // Replaced at once, without a fade; its own fade dies with it.
        m_window->hide();
        m_window->deleteLater();
        m_window = nullptr;
    }

    const bool fades = composited();
    auto* window = new ToastWindow(message, fades);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->placeCard(screen->availableGeometry(), screenMargin, screenMargin);
    window->setWindowOpacity(fades ? 0.0 : 1.0);
    window->show();
    m_window = window;
    if (fades)
        window->fadeTo(1.0, m_timings.fadeInMs, TimingCurves::easeOut());
    m_dismissTimer.start(m_timings.visibleMs);
}

void Toast::dismiss()
{
    ToastWindow* window = m_window;
    if (!window)
        return;
    auto remove = [this, window] {
        window->hide();
        window->deleteLater();
        if (m_window == window)
            m_window = nullptr;
    };
    if (composited())
        window->fadeTo(0.0, m_timings.fadeOutMs, TimingCurves::easeIn(), remove);
    else
        remove();
}

} // namespace quorvane

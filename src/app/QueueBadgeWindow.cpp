#include "app/QueueBadgeWindow.h"

#include "ui/FloatingCardWindow.h"
#include "app/PasteQueue.h"
#include "app/QueueBadgeView.h"
#include "ui/AccessibleAlert.h"
#include "ui/TimingCurves.h"
#include "ui/WorkScreen.h"
#include "platform/WindowDesktops.h"
#include "platform/CompositorProbe.h"

#include <QScreen>

namespace quorvane {

QueueBadgeWindow::QueueBadgeWindow()
{
    m_doneTimer.setSingleShot(true);
    m_doneTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_doneTimer, &QTimer::timeout, this, &QueueBadgeWindow::dismiss);
}

QueueBadgeWindow::~QueueBadgeWindow() = default;

QueueBadgeWindow& QueueBadgeWindow::shared()
{
    static QueueBadgeWindow* badge = new QueueBadgeWindow; // lives as long as the application
    return *badge;
}

int QueueBadgeWindow::cardHeight(int itemCount)
{
    return std::min(40 * itemCount + 62, 450);
}

void QueueBadgeWindow::setQueue(PasteQueue* queue)
{
    if (m_queue == queue)
        return;
    if (m_queue)
        disconnect(m_queue, nullptr, this, nullptr);
    // A badge made earlier shows the earlier queue.
    dropWindow();
    m_queue = queue;
    if (queue)
        connect(queue, &QObject::destroyed, this, &QueueBadgeWindow::dropWindow);
}

void QueueBadgeWindow::dropWindow()
{
    m_doneTimer.stop();
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    }
    m_window = nullptr;
    m_view = nullptr;
}

PasteQueue& QueueBadgeWindow::queue() const
{
    Q_ASSERT(m_queue);
    return *m_queue;
}

bool QueueBadgeWindow::composited()
{
    return m_compositor && m_compositor->isCompositing();
}

void QueueBadgeWindow::createWindow(bool composited)
{
    auto* view = new QueueBadgeView(queue());
    // A utility window the window manager keeps above others but never
    // focuses: clicks on the cancel button leave the keyboard in front.
    auto* window = new FloatingCardWindow(view, composited, Qt::Tool);
    window->setObjectName(QStringLiteral("QuorvaneQueueBadge"));
    window->setWindowTitle(QStringLiteral("Quorvane"));
    window->setCardSize(QSize(QueueBadgeView::cardWidth, initialHeight));
    window->move(0, 0);
    m_window = window;
    m_view = view;
}

void QueueBadgeWindow::show()
{
    // Without a queue there is nothing to show.
    if (!m_queue)
        return;
    // A new queue's badge is not taken away by the end of the last one.
    m_doneTimer.stop();
    const bool fades = composited();
    if (m_window && m_window->isComposited() != fades) {
        // Translucency is fixed when a window is made; the compositor came
        // or went since this one was.
        m_window->hide();
        m_window->deleteLater();
        m_window = nullptr;
    }
    if (!m_window)
        createWindow(fades);

    QPointer<QueueBadgeWindow> self(this);
    m_view->setOnCancel([self] {
        if (self)
            self->cancel();
    });
    m_view->setScrollDurationMs(m_timings.scrollMs);
    m_view->setShowDone(false);
    m_view->reload();
    positionWindow();

    m_window->setWindowOpacity(fades ? 0.0 : 1.0);
    m_window->show();
    if (m_desktops)
        m_desktops->showOnAllDesktops(quint64(m_window->winId()));
    m_window->raise();
    // Also stops a fade-out still running, before its end removes the badge.
    m_window->fadeTo(1.0, fades ? m_timings.fadeInMs : 0, TimingCurves::easeOut());
    // The badge never takes the keyboard, so a screen reader would not come
    // upon it: the queue's start is told from it, in the words it shows.
    AccessibleAlert::say(m_view, m_view->title());
}

void QueueBadgeWindow::update()
{
    if (!m_view)
        return;
    m_view->setShowDone(false);
    m_view->reload(/*animated=*/true);
}

void QueueBadgeWindow::showDone()
{
    if (m_view)
        m_view->setShowDone(true);
    // The card shrinks to its one row, under the same top edge: the list's
    // height would leave it mostly empty.
    if (m_window)
        m_window->setCardSize(QSize(QueueBadgeView::cardWidth, QueueBadgeView::doneHeight));
    m_doneTimer.start(m_timings.doneVisibleMs);
}

void QueueBadgeWindow::dismiss()
{
    FloatingCardWindow* window = m_window;
    if (!window)
        return;
    auto remove = [this, window] {
        window->hide();
        window->deleteLater();
        if (m_window == window) {
            m_window = nullptr;
            m_view = nullptr;
        }
    };
    if (window->isComposited())
        window->fadeTo(0.0, m_timings.fadeOutMs, TimingCurves::easeIn(), remove);
    else
        remove();
}

void QueueBadgeWindow::cancel()
{
    dismiss();
    if (m_queue)
        m_queue->stop();
}

void QueueBadgeWindow::positionWindow()
{
    const QScreen* screen = WorkScreen::current(m_front);
    if (!screen)
        return;
    m_window->setCardSize(QSize(QueueBadgeView::cardWidth, cardHeight(int(queue().items().size()))));
    m_window->placeCard(screen->availableGeometry(), rightMargin, topMargin);
}

} // namespace quorvane

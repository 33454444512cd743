/*
 * Shows a short message in a capsule window of its own near the top of the primary screen and
 * removes it after a time. show() replaces a notice still up and starts the timer, whose timeout
 * runs dismiss(). With a compositor the window is translucent and fades; without one it is cut to
 * shape by a mask and comes and goes at once. At most one window is current, held in m_window.
 */
#include "picker/DragToast.h"

#include "ui/Motion.h"
#include "ui/Theme.h"
#include "ui/TimingCurves.h"
#include "platform/x11/X11CompositorProbe.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>

namespace quorvane {

namespace {

QFont messageFont()
{
    return Theme::font(13, QFont::Medium);
}

// The capsule itself: the whole window.
class DragToastWindow : public QWidget {
public:
    DragToastWindow(const QString& message, bool composited)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
        , m_message(message)
    {
        setObjectName(QStringLiteral("QuorvaneDragNotice"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        // close() also deletes the window, so nothing here deletes it directly.
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(message);
        const int textWidth = QFontMetrics(messageFont()).horizontalAdvance(message);
        // The 40 are the 20 on either side that paintEvent() leaves free: a message 120 wide gives
        // a window of 160. The size must be set before the mask, as capsule() reads it.
        setFixedSize(textWidth + 40, DragToast::height);
        if (composited)
            setAttribute(Qt::WA_TranslucentBackground);
        else
            setMask(QRegion(capsule().toFillPolygon().toPolygon()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsule(), QColor(0, 0, 0, qRound(255 * 0.82)));
        painter.setFont(messageFont());
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(20, 0, -20, 0), Qt::AlignCenter, m_message);
    }

private:
    QPainterPath capsule() const
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        return path;
    }

    QString m_message;
};

// Starts from the present opacity, so a notice dismissed halfway through its fade-in does not
// jump. When Motion::duration() leaves no time, the end value is set and done runs before this
// returns. The animation belongs to the window and dies with it; done is then not called.
void fade(QWidget* window, qreal to, int ms, const QEasingCurve& curve, std::function<void()> done = {})
{
    ms = Motion::duration(ms);
    if (ms <= 0) {
        window->setWindowOpacity(to);
        if (done)
            done();
        return;
    }
    auto* animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setStartValue(window->windowOpacity());
    animation->setEndValue(to);
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    if (done)
        QObject::connect(animation, &QPropertyAnimation::finished, window, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

DragToast::DragToast()
{
    m_dismissTimer.setSingleShot(true);
    connect(&m_dismissTimer, &QTimer::timeout, this, &DragToast::dismiss);
}

DragToast::~DragToast() = default;

DragToast& DragToast::shared()
{
    static DragToast* toast = new DragToast; // lives as long as the application
    return *toast;
}

bool DragToast::composited()
{
    // A probe is created only if none is set by the first call. The state is asked afresh each
    // time, so dismiss() may find another answer than show() did.
    if (!m_compositor) {
        if (!m_ownCompositor)
            m_ownCompositor = std::make_unique<X11CompositorProbe>();
        m_compositor = m_ownCompositor.get();
    }
    return m_compositor->isCompositing();
}

void DragToast::show(const QString& message)
{
    // Otherwise the time left from the previous notice would cut the new one short.
    m_dismissTimer.stop();
    if (m_window) {
        // Replaced at once; its own fade goes with it.
        m_window->close();
        // A window closed this way is deleted later, from the event loop, so the pointer is
        // cleared by hand.
        m_window = nullptr;
    }
    const bool fades = composited();
    auto* window = new DragToastWindow(message, fades);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Centred on the full screen, but measured downwards from the area that panels leave free;
        // bottomFromTop is where the lower edge ends up.
        window->move(screen->geometry().center().x() - window->width() / 2,
                     available.top() + bottomFromTop - height);
    }
    // Set before show(), so that the window does not flash up opaque ahead of its fade.
    window->setWindowOpacity(fades ? 0.0 : 1.0);
    window->show();
    m_window = window;
    m_message = message;
    if (fades)
        fade(window, 1.0, m_timings.fadeInMs, TimingCurves::easeOut());
    // The time runs from here, so it includes the fade-in.
    m_dismissTimer.start(m_timings.visibleMs);
}

void DragToast::dismiss()
{
    QPointer<QWidget> window = m_window;
    if (!window)
        return;
    // May run after a fade, when the window could already be gone or replaced. The comparison
    // keeps an old notice from clearing the pointer to a newer one.
    auto remove = [this, window] {
        if (!window)
            return;
        window->close();
        if (m_window == window)
            m_window = nullptr;
    };
    if (composited())
        fade(window, 0.0, m_timings.fadeOutMs, TimingCurves::easeIn(), remove);
    else
        remove();
}

} // namespace quorvane

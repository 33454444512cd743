/*
 * Shows a hint card in a floating window and takes it away after a set time. show() makes or
 * reuses the window, places it, animates it in and sets a deadline; the timer then wakes
 * checkDeadline(), which hides the window or waits on. Closing by hand goes through acknowledge(),
 * which stores the "seen" flag before the same dismiss(). The window is kept between showings and
 * rebuilt only when compositing has changed.
 */
#include "onboarding/FirstUseHintWindow.h"

#include "onboarding/FirstUseHintCard.h"
#include "onboarding/HintPlacement.h"
#include "onboarding/Springs.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/WindowDesktops.h"
#include "platform/CompositorProbe.h"
#include "ui/FloatingCardWindow.h"
#include "ui/Motion.h"
#include "ui/TimingCurves.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>

namespace quorvane {

namespace {

// How far above its place the card starts as it slides in.
constexpr int kSlide = 4;

} // namespace

// The services are copied, but what they point to is not owned and has to outlive this object.
FirstUseHintWindow::FirstUseHintWindow(const Services& services, QObject* parent)
    : QObject(parent), m_services(services)
{
    if (!m_services.clock)
        m_services.clock = &Clock::system();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FirstUseHintWindow::checkDeadline);
}

FirstUseHintWindow::~FirstUseHintWindow()
{
    // The window is made without a parent here, so it is deleted by hand; the QPointer is null if
    // it has already gone.
    delete m_window;
}

bool FirstUseHintWindow::composited()
{
    return m_services.compositor && m_services.compositor->isCompositing();
}

void FirstUseHintWindow::ensureWindow()
{
    const bool fades = composited();
    if (m_window && m_window->isComposited() != fades) {
        // Translucency is fixed when a window is made.
        delete m_window;
        // m_window is a QPointer and clears itself on the delete, which lets the code below build
        // a new window. m_card is a plain pointer and would be left dangling.
        m_card = nullptr;
    }
    if (m_window)
        return;
    m_card = new FirstUseHintCard;
    connect(m_card, &FirstUseHintCard::closeClicked, this, &FirstUseHintWindow::acknowledge);
    auto* window = new FloatingCardWindow(m_card, fades, Qt::Tool);
    window->setObjectName(QStringLiteral("QuorvaneFirstUseHint"));
    window->setWindowTitle(QStringLiteral("Quorvane"));
    window->setAccessibleName(FirstUseHintCard::message());
    m_card->adjustSize();
    // Wrapped text makes the height depend on the width. heightForWidth() gives -1 where a widget
    // has no such dependence, and then the size hint is used.
    window->setCardSize(QSize(FirstUseHintCard::cardWidth, m_card->heightForWidth(FirstUseHintCard::cardWidth) > 0
                                                             ? m_card->heightForWidth(FirstUseHintCard::cardWidth)
                                                             : m_card->sizeHint().height()));
    m_window = window;
}

void FirstUseHintWindow::show(const std::optional<QRect>& anchor)
{
    ensureWindow();
    QScreen* screen = nullptr;
    if (anchor && anchor->isValid())
        screen = QGuiApplication::screenAt(anchor->center());
    // Also the way out when the anchor's centre lies on no screen. With no screen at all, the
    // window stays where it is.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPoint target = m_window->pos();
    if (screen) {
        // The card is what has to sit in place; the window has the shadow's room around it.
        const QRect card = m_window->cardGeometry();
        const QPoint cardTopLeft =
            HintPlacement::topLeft(anchor, screen->geometry(), screen->availableGeometry(), card.size());
        // For a card at (20, 20) inside its window that belongs at (1500, 40), the window goes to
        // (1480, 20).
        target = cardTopLeft - card.topLeft();
    }
    animateIn(target);
    if (m_services.desktops)
        m_services.desktops->showOnAllDesktops(quint64(m_window->winId()));

    m_dismissAt = m_services.clock->now().addMSecs(m_services.showFor.count());
    // Starting a running timer restarts it, so showing the hint again gives it the full time.
    m_timer.start(int(m_services.showFor.count()));
}

// The card fades in while it slides the last few pixels down into place;
// at once where the desktop turned animations off.
void FirstUseHintWindow::animateIn(const QPoint& target)
{
    const Spring spring{450, QEasingCurve(QEasingCurve::OutCubic)};
    const int duration = Motion::duration(spring.durationMs);
    const bool fades = m_window->isComposited() && duration > 0;
    // For a target y of 40 the slide starts at 36. The opacity is set in both cases because a
    // reused window may still have the value of an earlier showing.
    m_window->move(duration > 0 ? target - QPoint(0, kSlide) : target);
    m_window->setWindowOpacity(fades ? 0.0 : 1.0);
    m_window->show();
    m_window->raise();
    if (duration <= 0)
        return;
    // With no start value set, the slide begins at the window's current position, so the move
    // above has to come first.
    auto* slide = new QPropertyAnimation(m_window, "pos", m_window);
    slide->setEndValue(target);
    slide->setDuration(duration);
    slide->setEasingCurve(spring.curve);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    if (fades)
        m_window->fadeTo(1.0, duration, TimingCurves::easeOut());
}

void FirstUseHintWindow::dismiss()
{
    m_timer.stop();
    m_dismissAt.reset();
    if (m_window && m_window->isVisible())
        m_window->hide();
}

bool FirstUseHintWindow::isShown() const
{
    return m_window && m_window->isVisible();
}

void FirstUseHintWindow::checkDeadline()
{
    if (!m_dismissAt)
        return;
    const qint64 left = m_services.clock->now().msecsTo(*m_dismissAt);
    if (left <= 0) {
        dismiss();
        return;
    }
    // The clock decides, the timer only wakes: with 3000 ms left it waits 3000 more. The cap keeps
    // a clock set back by an hour from causing an hour's sleep; the deadline is looked at again
    // after showFor at the latest.
    m_timer.start(int(std::min<qint64>(left, m_services.showFor.count())));
}

// The close button: the user has seen it; it is not shown again.
void FirstUseHintWindow::acknowledge()
{
    if (m_services.defaults)
        m_services.defaults->set(QStringLiteral("hasSeenHoldCmdVHint"), true);
    dismiss();
}

} // namespace quorvane

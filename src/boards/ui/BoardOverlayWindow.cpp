#include "boards/ui/BoardOverlayWindow.h"

#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/BoardPanelFrame.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "platform/UserDefaults.h"
#include "store/DiagnosticLogger.h"
#include "ui/AccessibleAlert.h"
#include "ui/Motion.h"
#include "ui/WorkScreen.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Where a panel may lie: each screen without its panels and docks.
QList<QRect> screenFrames()
{
    QList<QRect> frames;
    for (const QScreen* screen : QGuiApplication::screens())
        frames.append(screen->availableGeometry());
    return frames;
}

std::optional<QRect> workArea(const QScreen* screen)
{
    if (screen)
        return screen->availableGeometry();
    return std::nullopt;
}

} // namespace


BoardOverlayWindow& BoardOverlayWindow::shared()
{
    static BoardOverlayWindow* instance = new BoardOverlayWindow;
    return *instance;
}

UserDefaults& BoardOverlayWindow::defaults() const
{
    Q_ASSERT(m_services.defaults);
    return *m_services.defaults;
}

void BoardOverlayWindow::show()
{
    // A panel shows an open board, and takes the keyboard through its
    // owner: none before the program gave it both.
    if (!m_services.session || !m_services.thumbnails || !m_services.defaults || !m_services.keyboard)
        return;
    const bool created = !m_panel;
    if (created) {
        auto* panel = new FocusableBoardPanel;
        // Nothing remembered: on the screen of the window the user works in.
        panel->setGeometry(BoardPanelFrame::initialFrame(defaults(), screenFrames(),
                                                         workArea(WorkScreen::current(m_services.frontApplication))));
        panel->setKeyboardOwner(m_services.keyboard);
        panel->setFocusOffers(m_services.focusOffers);
        // Every move and resize is remembered, so the next panel opens there.
        panel->setFrameObserver([this](const QRect& frame) {
            if (m_services.defaults)
                BoardPanelFrame::saveFrame(*m_services.defaults, frame);
        });
        // The window manager's close is the user's close.
        panel->setCloseHandler([this] { attemptClose(); });
        connect(panel, &FocusableBoardPanel::shownChanged, this,
                [this, panel](bool shown) { followPanel(panel, shown); });
        connect(panel, &QObject::destroyed, this, &BoardOverlayWindow::panelDestroyed);
        m_panel = panel;
    }

    BoardOverlayView::Services services;
    services.session = m_services.session;
    services.library = m_services.library;
    services.thumbnails = m_services.thumbnails;
    services.importBoard = m_services.importBoard;
    services.store = m_services.store;
    services.defaults = &defaults();
    services.onCloseMode = [this] { close(); };
    services.resizeToFitItems = [this] { resizeToFitItems(); };
    services.showToast = m_services.showToast;
    services.showProblem = m_services.showProblem;
    services.showPreview = m_services.showPreview;
    // A fresh view each time: dialogs, search and selection start over.
    if (m_view) {
        m_panel->layout()->removeWidget(m_view);
        m_view->deleteLater();
    }
    m_panel->giveKeyboardBack();
    auto* view = new BoardOverlayView(services, m_panel);
    m_panel->layout()->addWidget(view);
    m_view = view;

    m_panel->setWindowOpacity(0.0);
    m_panel->setAllowsKey(true);
    m_panel->show();
    m_panel->raise();
    // It comes up beside the user's work without the keyboard, so a screen
    // reader would not hear of it.
    AccessibleAlert::say(view, view->state().openedNotice());
    auto* fade = new QPropertyAnimation(m_panel, "windowOpacity", m_panel);
    fade->setDuration(Motion::duration(200));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    if (created)
        Q_EMIT windowChanged(m_panel);
}

void BoardOverlayWindow::release()
{
    // The hotkeys end with the program that started them.
    if (BoardSession* session = m_services.session) {
        session->setActive(false);
        session->setLastPastedIndex(std::nullopt);
    }
    m_services = {};
    m_view = nullptr;
    if (FocusableBoardPanel* panel = m_panel) {
        m_panel = nullptr;
        disconnect(panel, nullptr, this, nullptr);
        delete panel;
        Q_EMIT windowChanged(nullptr);
    }
}

void BoardOverlayWindow::endHotkeys()
{
    if (BoardSession* session = m_services.session) {
        session->setActive(false);
        session->setLastPastedIndex(std::nullopt);
    }
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_STOP"));
}

void BoardOverlayWindow::close()
{
    endHotkeys();
    if (!m_panel)
        return;
    FocusableBoardPanel* panel = m_panel;
    m_closing = true;
    panel->giveKeyboardBack();
    panel->setWindowOpacity(0.0);
    panel->hide();
    m_closing = false;
    disconnect(panel, nullptr, this, nullptr);
    panel->deleteLater();
    m_panel = nullptr;
    m_view = nullptr;
    Q_EMIT windowChanged(nullptr);
}

void BoardOverlayWindow::attemptClose()
{
    if (m_view)
        m_view->attemptClose();
    else
        close();
}

void BoardOverlayWindow::followPanel(const FocusableBoardPanel* panel, bool shown)
{
    if (panel != m_panel)
        return;
    // Hidden by another path than the board's close (the window manager
    // took it away, a hide from elsewhere): the board's keys would paste
    // from a panel nobody sees.
    if (!shown && !m_closing)
        close();
}

void BoardOverlayWindow::panelDestroyed(QObject* panel)
{
    // Only the panel on screen is followed, and close() and release() stop
    // following it before it goes: this one went by another hand.
    Q_UNUSED(panel);
    m_panel = nullptr;
    m_view = nullptr;
    endHotkeys();
    Q_EMIT windowChanged(nullptr);
}

void BoardOverlayWindow::resizeToFitItems()
{
    if (!m_panel || !m_services.session)
        return;
    const auto area = workArea(m_panel->screen());
    const auto grown = BoardPanelFrame::grownToFit(m_panel->geometry(), int(m_services.session->items().size()),
                                                   area ? std::optional<int>(area->height()) : std::nullopt);
    if (grown)
        m_panel->setGeometry(*grown);
}

} // namespace quorvane

/*
 * Keeps at most one settings window, built by the factory on the first opening and reused by later
 * ones. A tab requested earlier waits in m_pendingTab until that first window takes it. The
 * desktop and front-application pointers may be null; the keyboard owner is a reference and must
 * outlive this object's use of it.
 */
#include "app/SettingsOpener.h"

#include "platform/WindowDesktops.h"
#include "settings/SettingsWindow.h"
#include "ui/KeyboardOwner.h"
#include "ui/WorkScreen.h"

#include <QScreen>

namespace quorvane {

SettingsOpener::SettingsOpener(Factory factory, KeyboardOwner& keyboard, WindowDesktops* desktops,
                               FrontApplication* front, QObject* parent)
    : QObject(parent), m_factory(std::move(factory)), m_desktops(desktops), m_front(front), m_keyboard(keyboard)
{
}

SettingsOpener::~SettingsOpener() = default;

void SettingsOpener::openSettings()
{
    if (!m_window) {
        m_window = m_factory();
        // A factory that gives no window leaves the pending tab set, so the next opening tries
        // again with it.
        if (!m_window)
            return;
        if (m_pendingTab)
            m_window->selectTab(*m_pendingTab);
        m_pendingTab.reset();
    }
    SettingsWindow* window = m_window.get();
    // Clears only the minimized bit, so a maximized window stays maximized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // Asked for again from another screen, it comes over to that one.
    if (const QScreen* screen = WorkScreen::current(m_front))
        window->move(WorkScreen::centred(window->frameGeometry(), screen->availableGeometry()).topLeft());
    window->show();
    // Left open on another desktop, it would stay out of sight there.
    if (m_desktops)
        m_desktops->moveToCurrentDesktop(window->winId());
    m_keyboard.take(window);
}

void SettingsOpener::requestTab(SettingsTab tab)
{
    if (m_window) {
        m_window->selectTab(tab);
        return;
    }
    m_pendingTab = tab;
}

void SettingsOpener::closeAndForget()
{
    if (m_window)
        m_window->close();
    m_window.reset();
    m_pendingTab.reset();
}

} // namespace quorvane

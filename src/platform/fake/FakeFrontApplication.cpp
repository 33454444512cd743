/*
 * Answers window and application queries from state the test has set, without asking a window
 * system. An activation can change the front application and the keyboard's window, which later
 * queries read back. Removing a window clears it from that state and makes later activations of it
 * fail.
 */
#include "platform/fake/FakeFrontApplication.h"

namespace quorvane {

std::optional<QString> FakeFrontApplication::windowTitle(quint64 windowId)
{
    const auto it = m_titles.constFind(windowId);
    if (it == m_titles.constEnd())
        return std::nullopt;
    return *it;
}

void FakeFrontApplication::removeWindow(quint64 windowId)
{
    m_titles.remove(windowId);
    m_windows.remove(windowId);
    m_gone.insert(windowId);
    if (m_front && m_front->windowId == windowId)
        m_front.reset();
    if (m_active == windowId)
        m_active = 0;
}

bool FakeFrontApplication::activate(quint64 windowId)
{
    m_activationRequests.append(windowId);
    if (m_gone.contains(windowId) || (!m_windows.isEmpty() && !m_windows.contains(windowId)))
        return false;
    // A dropped activation still returns true, but the front and active windows stay as they were.
    if (m_dropActivations > 0) {
        --m_dropActivations;
        return true;
    }
    // Tests whether a value is set, so a known 0 (no window) is replaced too.
    if (m_active)
        m_active = windowId;
    if (const auto it = m_windows.constFind(windowId); it != m_windows.constEnd())
        m_front = *it;
    return true;
}

std::optional<FrontApp> FakeFrontApplication::applicationOfOwner(quint64 ownerWindow, std::optional<qint64>)
{
    const auto it = m_owners.constFind(ownerWindow);
    if (it == m_owners.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<FrontApp> FakeFrontApplication::processOfOwner(quint64, std::optional<qint64> ownerPid)
{
    if (!ownerPid)
        return std::nullopt;
    const auto it = m_processes.constFind(*ownerPid);
    if (it == m_processes.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<FrontApp> FakeFrontApplication::foreignFrontAt(std::optional<quint64> time)
{
    if (time) {
        // Newest first, relying on the rising order: with records at 100 and 200, time 150 gives
        // the one at 100, and 50 falls through to m_front.
        for (auto it = m_activations.crbegin(); it != m_activations.crend(); ++it)
            if (it->first <= *time)
                return it->second;
    }
    return m_front;
}

} // namespace quorvane

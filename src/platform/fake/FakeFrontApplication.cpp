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
    if (m_front && m_front->windowId == windowId)
        m_front.reset();
}

bool FakeFrontApplication::activate(quint64 windowId)
{
    m_activations.append(windowId);
    if (m_windows.isEmpty())
        return true;
    const auto it = m_windows.constFind(windowId);
    if (it == m_windows.constEnd())
        return false;
    m_front = *it;
    return true;
}

} // namespace quorvane

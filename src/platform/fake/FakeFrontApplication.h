#pragma once

#include "platform/FrontApplication.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <utility>

namespace quorvane {

// A front application set by the test; activate() calls are recorded and
// make the activated window's application the front one when it is known.
// Which window holds the keyboard is unknown until the test says; from
// then on an activation moves it, unless the test has the next few
// activations dropped, as a busy window manager may.
//
// A copy's source is what the test declares: an application for an owner
// window, and the foreign application active from a server time on;
// without any of those, the front application stands in.
class FakeFrontApplication : public FrontApplication {
public:
    std::optional<FrontApp> frontmost() override { return m_front; }
    std::optional<QString> windowTitle(quint64 windowId) override;
    bool activate(quint64 windowId) override;
    std::optional<quint64> activeWindow() override
    {
        ++m_activeWindowReads;
        return m_active;
    }
    // Without windows added, every window shows that was not removed.
    bool isShowing(quint64 windowId) override
    {
        if (windowId == 0 || m_gone.contains(windowId))
            return false;
        return m_windows.isEmpty() || m_windows.contains(windowId);
    }
    // A window added, else the front application when it is that window.
    std::optional<FrontApp> applicationOf(quint64 windowId) override
    {
        if (!isShowing(windowId))
            return std::nullopt;
        if (m_windows.contains(windowId))
            return m_windows.value(windowId);
        if (m_front && m_front->windowId == windowId)
            return m_front;
        return std::nullopt;
    }
    std::optional<FrontApp> applicationOfOwner(quint64 ownerWindow, std::optional<qint64> ownerPid) override;
    std::optional<FrontApp> processOfOwner(quint64 ownerWindow, std::optional<qint64> ownerPid) override;
    std::optional<FrontApp> foreignFrontAt(std::optional<quint64> time) override;
    // The last foreign activation recorded, else the front application.
    std::optional<FrontApp> lastForeign() override
    {
        return m_activations.isEmpty() ? m_front : std::optional<FrontApp>(m_activations.last().second);
    }

    void setFrontmost(std::optional<FrontApp> app) { m_front = std::move(app); }
    void setWindowTitle(quint64 windowId, const QString& title) { m_titles.insert(windowId, title); }
    void removeWindow(quint64 windowId);
    // Windows activate() may bring forward; without any, every id counts.
    void addWindow(const FrontApp& app) { m_windows.insert(app.windowId, app); }

    // The application behind a clipboard owner's window.
    void setOwnerApplication(quint64 ownerWindow, const FrontApp& app) { m_owners.insert(ownerWindow, app); }
    // The process behind a clipboard owner's window, by its pid.
    void setOwnerProcess(qint64 pid, const FrontApp& process) { m_processes.insert(pid, process); }
    // `app` became the active foreign application at server time `time`
    // (recorded in rising order).
    void recordForeignActivation(quint64 time, const FrontApp& app) { m_activations.append({time, app}); }

    QList<quint64> activations() const { return m_activationRequests; }
    // The window that holds the keyboard (0: none), as the server would say.
    void setActiveWindow(quint64 windowId) { m_active = windowId; }
    // The next `count` activations are asked for but never happen.
    void dropActivations(int count) { m_dropActivations = count; }
    // How often the server was asked which window holds the keyboard, so
    // that a test can wait for a check instead of sleeping past it.
    int activeWindowReads() const { return m_activeWindowReads; }

private:
    std::optional<FrontApp> m_front;
    QHash<quint64, QString> m_titles;
    QHash<quint64, FrontApp> m_windows;
    QHash<quint64, FrontApp> m_owners;
    QHash<qint64, FrontApp> m_processes;
    QList<std::pair<quint64, FrontApp>> m_activations;
    QList<quint64> m_activationRequests;
    std::optional<quint64> m_active;
    QSet<quint64> m_gone;
    int m_dropActivations = 0;
    int m_activeWindowReads = 0;
};

} // namespace quorvane

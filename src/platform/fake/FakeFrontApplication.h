#pragma once

#include "platform/FrontApplication.h"

#include <QHash>
#include <QList>

namespace quorvane {

// A front application set by the test; activate() calls are recorded and
// make the activated window's application the front one when it is known.
class FakeFrontApplication : public FrontApplication {
public:
    std::optional<FrontApp> frontmost() override { return m_front; }
    std::optional<QString> windowTitle(quint64 windowId) override;
    bool activate(quint64 windowId) override;

    void setFrontmost(std::optional<FrontApp> app) { m_front = std::move(app); }
    void setWindowTitle(quint64 windowId, const QString& title) { m_titles.insert(windowId, title); }
    void removeWindow(quint64 windowId);
    // Windows activate() may bring forward; without any, every id counts.
    void addWindow(const FrontApp& app) { m_windows.insert(app.windowId, app); }

    QList<quint64> activations() const { return m_activations; }

private:
    std::optional<FrontApp> m_front;
    QHash<quint64, QString> m_titles;
    QHash<quint64, FrontApp> m_windows;
    QList<quint64> m_activations;
};

} // namespace quorvane

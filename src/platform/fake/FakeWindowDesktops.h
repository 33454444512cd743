#pragma once

#include "platform/WindowDesktops.h"

#include <QList>

namespace quorvane {

// Records the windows asked to show on every desktop, in order.
class FakeWindowDesktops : public WindowDesktops {
public:
    void showOnAllDesktops(quint64 windowId) override { m_asked.append(windowId); }
    QList<quint64> asked() const { return m_asked; }

private:
    QList<quint64> m_asked;
};

} // namespace quorvane

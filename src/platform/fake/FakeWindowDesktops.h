#pragma once

#include "platform/WindowDesktops.h"

#include <QList>

namespace quorvane {

// Records the windows asked to show on every desktop, and those asked to
// come to the current one, in order.
class FakeWindowDesktops : public WindowDesktops {
public:
    void showOnAllDesktops(quint64 windowId) override { m_asked.append(windowId); }
    void moveToCurrentDesktop(quint64 windowId) override { m_broughtHere.append(windowId); }
    QList<quint64> asked() const { return m_asked; }
    QList<quint64> broughtHere() const { return m_broughtHere; }

private:
    QList<quint64> m_asked;
    QList<quint64> m_broughtHere;
};

} // namespace quorvane

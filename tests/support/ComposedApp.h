#pragma once

#include "app/AppDelegate.h"
#include "app/AppWiring.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardOverlayWindow.h"
#include "store/ClipboardManager.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace quorvane::test {

// The program put together as it is at start, held by a test that reads it
// through its delegate, as a pointer to the delegate reads.
class ComposedApp {
public:
    ComposedApp() = default;
    explicit ComposedApp(const AppDelegate::Services& ports) : m_wiring(std::make_unique<AppWiring>(ports)) {}

    AppDelegate* operator->() const { return get(); }
    AppDelegate* get() const { return m_wiring ? &m_wiring->delegate() : nullptr; }
    AppWiring& wiring() const { return *m_wiring; }
    void reset() { m_wiring.reset(); }
    explicit operator bool() const { return bool(m_wiring); }

private:
    std::unique_ptr<AppWiring> m_wiring;
};

// Ports for a program under test that keeps its files under `root` and
// asks, tells and starts nothing: a test sets the ports it drives on top.
inline AppDelegate::Services quietServices(const QString& root)
{
    AppDelegate::Services s;
    s.supportDir = root + QStringLiteral("/support");
    s.tempDir = root + QStringLiteral("/tmp");
    s.buildNumber = QStringLiteral("7");
    s.notifyUser = [](NoticeKind, const QString&, const QString&) {};
    s.askRestart = [](const QString&, const QString&) { return false; };
    s.spawn = [](const QString&, const QStringList&) { return false; };
    return s;
}

// The board panel, the history and the board store are one per process and
// were built on the test's ports: they go with them, before the next test
// builds a program of its own.
inline void releaseProcessSingletons()
{
    BoardOverlayWindow::shared().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClipboardManager::destroyShared();
    BoardStore::destroyShared();
}

} // namespace quorvane::test

#pragma once

#include "app/AppDelegate.h"
#include "app/AppWiring.h"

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

} // namespace quorvane::test

#include "platform/ContinueSignal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

namespace quorvane {

struct ContinueSignal::Installed {
    Action action = nullptr;
    void* context = nullptr;
    struct sigaction previous {};
};

namespace {

// What the handler reads: plain atomics, as a signal handler may touch
// nothing else.
std::atomic<const ContinueSignal::Installed*> s_installed{nullptr};
// Handlers running now, on any thread: uninstall() waits for them.
std::atomic<int> s_running{0};

void onContinued(int)
{
    const int savedErrno = errno;
    s_running.fetch_add(1);
    if (const ContinueSignal::Installed* installed = s_installed.load())
        installed->action(installed->context);
    s_running.fetch_sub(1);
    errno = savedErrno;
}

} // namespace

ContinueSignal::ContinueSignal() = default;

ContinueSignal::~ContinueSignal() { uninstall(); }

bool ContinueSignal::isInstalled() const { return m_installed != nullptr; }

bool ContinueSignal::install(Action action, void* context)
{
    if (m_installed || !action)
        return false;
    auto installed = std::make_unique<Installed>();
    installed->action = action;
    installed->context = context;
    const Installed* expected = nullptr;
    if (!s_installed.compare_exchange_strong(expected, installed.get()))
        return false;
    struct sigaction handler {};
    handler.sa_handler = onContinued;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    ::sigaction(SIGCONT, &handler, &installed->previous);
    m_installed = std::move(installed);
    return true;
}

void ContinueSignal::uninstall()
{
    if (!m_installed)
        return;
    ::sigaction(SIGCONT, &m_installed->previous, nullptr);
    s_installed.store(nullptr);
    // A handler that took the action before it was withdrawn ends first:
    // it may still be using the context.
    while (s_running.load() > 0)
        std::this_thread::yield();
    m_installed.reset();
}

} // namespace quorvane

#pragma once

#include <memory>

namespace quorvane {

// Runs an action when the process continues after a stop: inside the
// handler of SIGCONT, which the kernel sends then (and which anyone may
// send without a stop). One action per process at a time; the action must
// be safe inside a signal handler (atomics, WakeableSleep::wakeUp()).
class ContinueSignal {
public:
    using Action = void (*)(void* context);

    ContinueSignal();
    ~ContinueSignal();
    ContinueSignal(const ContinueSignal&) = delete;
    ContinueSignal& operator=(const ContinueSignal&) = delete;

    // False, and nothing changed, while another ContinueSignal holds the
    // signal or this one already does.
    bool install(Action action, void* context);
    // Puts the handler that was there before back, and returns once no run
    // of the action is under way on any thread: its context may go then.
    void uninstall();
    bool isInstalled() const;

    // What the handler reads while this one holds the signal.
    struct Installed;

private:
    std::unique_ptr<Installed> m_installed;
};

} // namespace quorvane

#pragma once

#include <chrono>

namespace quorvane {

// What a watching thread sleeps on: a deadline that another thread arms
// and clears, and a wake-up that any thread, or a signal handler, can give.
// A kernel timer keeps the deadline, so a thread asleep with none armed
// costs nothing. Both descriptors stay open for the object's life: a
// wake-up given late never reaches a descriptor number reused by another.
class WakeableSleep {
public:
    WakeableSleep();
    ~WakeableSleep();
    WakeableSleep(const WakeableSleep&) = delete;
    WakeableSleep& operator=(const WakeableSleep&) = delete;

    // False when the system gave no timer or wake-up (descriptors used up);
    // then error() is the errno it gave and nothing here has any effect.
    bool isOpen() const { return m_timerFd >= 0 && m_wakeFd >= 0; }
    int error() const { return m_error; }

    // Any thread. The deadline passes `in` from now; zero or less clears it.
    void setDeadline(std::chrono::nanoseconds in);
    // Any thread, and safe inside a signal handler: the sleeper wakes, now
    // or as soon as it next sleeps.
    void wakeUp();
    // Forgets a wake-up given and not yet slept on.
    void clearWakeUp();

    struct Woken {
        bool deadline = false; // the deadline passed
        bool wokenUp = false;  // wakeUp() was called
    };
    // Blocks until the deadline passes or wakeUp() is called, and says
    // which (both, or neither when the sleep was interrupted).
    Woken sleep();

private:
    int m_timerFd = -1;
    int m_wakeFd = -1;
    int m_error = 0;
};

} // namespace quorvane

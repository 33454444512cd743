/*
 * Lets one thread block in poll() on a timer descriptor and an event descriptor while other
 * threads arm the one or post to the other. sleep() reads whichever fired, so the same event does
 * not end the next sleep as well.
 */
#include "platform/WakeableSleep.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace quorvane {

WakeableSleep::WakeableSleep()
{
    m_timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (m_timerFd < 0)
        m_error = errno;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0 && m_error == 0)
        m_error = errno;
}

WakeableSleep::~WakeableSleep()
{
    if (m_timerFd >= 0)
        ::close(m_timerFd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void WakeableSleep::setDeadline(std::chrono::nanoseconds in)
{
    if (m_timerFd < 0)
        return;
    itimerspec spec{};
    // An all-zero it_value disarms the timer, which is how zero or less clears the deadline. 1.5 s
    // becomes tv_sec 1 and tv_nsec 500,000,000.
    if (in.count() > 0) {
        spec.it_value.tv_sec = time_t(in.count() / 1'000'000'000);
        spec.it_value.tv_nsec = long(in.count() % 1'000'000'000);
    }
    ::timerfd_settime(m_timerFd, 0, &spec, nullptr);
}

void WakeableSleep::wakeUp()
{
    if (m_wakeFd < 0)
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void WakeableSleep::clearWakeUp()
{
    if (m_wakeFd < 0)
        return;
    // One read takes the whole counter back to zero, so three wakeUp() calls are forgotten
    // together. The descriptor is non-blocking: with no wake-up pending the read fails at once
    // instead of hanging.
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(m_wakeFd, &count, sizeof count);
}

WakeableSleep::Woken WakeableSleep::sleep()
{
    Woken woken;
    if (!isOpen())
        return woken;
    pollfd fds[2] = {{m_timerFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0)
        return woken;
    uint64_t count = 0;
    if (fds[0].revents & POLLIN) {
        [[maybe_unused]] const ssize_t got = ::read(m_timerFd, &count, sizeof count);
        woken.deadline = true;
    }
    if (fds[1].revents & POLLIN) {
        [[maybe_unused]] const ssize_t got = ::read(m_wakeFd, &count, sizeof count);
        woken.wokenUp = true;
    }
    return woken;
}

} // namespace quorvane

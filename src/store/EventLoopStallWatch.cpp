#include "store/EventLoopStallWatch.h"

#include "store/DiagnosticLogger.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QMetaEnum>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace quorvane {

namespace {

// What the watched thread is doing, written as each event is delivered and
// read by the watcher during a stall.
std::atomic<const char*> s_receiverClass{nullptr};
std::atomic<int> s_eventType{0};
std::atomic<const char*> s_stepLabel{nullptr};

QString stepNow()
{
    if (const char* label = s_stepLabel.load(std::memory_order_acquire))
        return QString::fromLatin1(label);
    const char* receiver = s_receiverClass.load(std::memory_order_acquire);
    if (!receiver)
        return QStringLiteral("unknown");
    const int type = s_eventType.load(std::memory_order_acquire);
    const char* kind = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return QStringLiteral("%1/%2").arg(QLatin1String(receiver),
                                       kind ? QString::fromLatin1(kind) : QString::number(type));
}

constexpr qint64 kNsPerMs = 1'000'000;

// What the handler of SIGCONT reads and writes; plain atomics and a
// descriptor, as a signal handler may touch nothing else.
struct LoopSigns {
    // Written by the watched thread: whether it is busy, and since when it
    // is busy or waiting.
    std::atomic<bool> busy{false};
    std::atomic<qint64> since{0};
    // The loop's state when the process continued: a stopped process
    // cannot change it, so it is the state the stop found.
    std::atomic<bool> continuedBusy{false};
    std::atomic<qint64> continuedSign{0};
    int wakeFd = -1;

    void poke()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }
};

std::atomic<LoopSigns*> s_continueSigns{nullptr};
// Handlers of SIGCONT running now, on any thread: stop() waits for them
// before the signs they may hold can go.
std::atomic<int> s_handlersRunning{0};

void onSigCont(int)
{
    const int savedErrno = errno;
    s_handlersRunning.fetch_add(1);
    if (LoopSigns* s = s_continueSigns.load()) {
        s->continuedBusy.store(s->busy.load(std::memory_order_acquire), std::memory_order_relaxed);
        s->continuedSign.store(s->since.load(std::memory_order_acquire), std::memory_order_release);
        s->poke();
    }
    s_handlersRunning.fetch_sub(1);
    errno = savedErrno;
}

} // namespace

EventLoopStallWatch::Step::Step(const char* label) : m_previous(s_stepLabel.exchange(label, std::memory_order_acq_rel)) {}

EventLoopStallWatch::Step::~Step() { s_stepLabel.store(m_previous, std::memory_order_release); }

// The thread that notes the step of an overdue gap. It sleeps in poll()
// with no time-out: a kernel timer, armed by the loop only while it is
// busy, wakes it once a gap is overdue, and an event counter wakes it to
// stop or when the process continues after a stop.
struct EventLoopStallWatch::Watcher {
    std::thread thread;
    int timerFd = -1;
    std::atomic<bool> stopping{false};
    std::atomic<quint64> wakeups{0};
    LoopSigns signs;
    std::mutex armMutex;                // signs.busy's changes and the timer's arming
    struct sigaction previousAction {};

    std::atomic<qint64> longestMs{0};
    mutable std::mutex stepMutex;
    qint64 overdueFor = -1;             // the sign whose gap overdueStep names
    QString overdueStep;
    QString longestStep;

    // ns == 0 clears the deadline.
    void setDeadline(qint64 ns)
    {
        itimerspec spec{};
        spec.it_value.tv_sec = time_t(ns / 1'000'000'000);
        spec.it_value.tv_nsec = long(ns % 1'000'000'000);
        ::timerfd_settime(timerFd, 0, &spec, nullptr);
    }
};

EventLoopStallWatch::EventLoopStallWatch(QObject* parent) : EventLoopStallWatch(Options{}, parent) {}

EventLoopStallWatch::EventLoopStallWatch(Options options, QObject* parent)
    : QObject(parent),
      m_options(options),
      m_noteAfterNs(std::min(options.threshold, options.interval).count() * kNsPerMs),
      m_clock([] { return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()); }),
      m_watcher(std::make_unique<Watcher>())
{
    onStall = [](std::chrono::milliseconds length, const QString& step) {
        DiagnosticLogger::shared().log(QStringLiteral("GUI_STALL"),
                                       {{QStringLiteral("ms"), QString::number(length.count())},
                                        {QStringLiteral("step"), step}});
    };
    onContinued = [](const QDateTime& waitingSince) {
        DiagnosticLogger::shared().log(
            QStringLiteral("PROCESS_CONTINUED"),
            {{QStringLiteral("mayHaveStoppedSince"), waitingSince.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))}});
    };
}

EventLoopStallWatch::~EventLoopStallWatch()
{
    stop();
    // Kept open until now: a handler of SIGCONT that began before stop()
    // may still poke it.
    if (m_watcher->signs.wakeFd >= 0)
        ::close(m_watcher->signs.wakeFd);
}

void EventLoopStallWatch::setClock(Clock clock) { m_clock = std::move(clock); }

quint64 EventLoopStallWatch::watcherWakeups() const { return m_watcher->wakeups.load(std::memory_order_acquire); }

void EventLoopStallWatch::start()
{
    Watcher& w = *m_watcher;
    if (w.thread.joinable())
        return;
    w.timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (w.signs.wakeFd < 0)
        w.signs.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (w.timerFd < 0 || w.signs.wakeFd < 0) {
        DiagnosticLogger::shared().log(QStringLiteral("GUI_STALL_WATCH_OFF"),
                                       {{QStringLiteral("errno"), QString::number(errno)}});
        if (w.timerFd >= 0)
            ::close(w.timerFd);
        w.timerFd = -1;
        return;
    }
    // A wake-up left from the last stop is no continue.
    uint64_t leftOver = 0;
    [[maybe_unused]] const ssize_t drained = ::read(w.signs.wakeFd, &leftOver, sizeof leftOver);
    w.stopping.store(false);
    w.wakeups.store(0);
    {
        // The caller runs on the watched thread: busy until the loop waits.
        std::lock_guard lock(w.armMutex);
        w.signs.since.store(m_clock().count(), std::memory_order_release);
        w.signs.busy.store(true, std::memory_order_release);
        w.setDeadline(m_noteAfterNs);
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    // The loop's own hooks mark where it returns to wait; they are emitted
    // on the watched thread, so a direct call.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { signOfLife(false); }, Qt::DirectConnection);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { signOfLife(false); }, Qt::DirectConnection);
    }
    LoopSigns* expected = nullptr;
    if (s_continueSigns.compare_exchange_strong(expected, &w.signs)) {
        struct sigaction action {};
        action.sa_handler = onSigCont;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGCONT, &action, &w.previousAction);
    }

    w.thread = std::thread([this] {
        Watcher& w = *m_watcher;
        pollfd fds[2] = {{w.timerFd, POLLIN, 0}, {w.signs.wakeFd, POLLIN, 0}};
        while (true) {
            const int ready = ::poll(fds, 2, -1);
            w.wakeups.fetch_add(1, std::memory_order_acq_rel);
            if (w.stopping.load(std::memory_order_acquire))
                break;
            if (ready <= 0)
                continue;
            uint64_t count = 0;
            if (fds[1].revents & POLLIN) {
                [[maybe_unused]] const ssize_t got = ::read(w.signs.wakeFd, &count, sizeof count);
                if (!w.signs.continuedBusy.load(std::memory_order_acquire)) {
                    // The gap of a busy loop counts the stop itself. Of a
                    // waiting loop only the start of the wait is known:
                    // the stop lies somewhere in it, if there was one.
                    const qint64 waitedMs =
                        (m_clock().count() - w.signs.continuedSign.load(std::memory_order_acquire)) / kNsPerMs;
                    const QDateTime waitingSince = QDateTime::currentDateTime().addMSecs(-waitedMs);
                    QMetaObject::invokeMethod(
                        this,
                        [this, waitingSince] {
                            if (onContinued)
                                onContinued(waitingSince);
                        },
                        Qt::QueuedConnection);
                }
            }
            if (fds[0].revents & POLLIN) {
                [[maybe_unused]] const ssize_t got = ::read(w.timerFd, &count, sizeof count);
                std::lock_guard lock(w.armMutex);
                if (!w.signs.busy.load(std::memory_order_acquire))
                    continue;
                const qint64 since = w.signs.since.load(std::memory_order_acquire);
                const qint64 late = m_clock().count() - since;
                if (late >= m_noteAfterNs) {
                    // Noted once, while the work that holds the loop runs;
                    // the next busy spell arms the deadline again.
                    std::lock_guard stepLock(w.stepMutex);
                    if (w.overdueFor != since) {
                        w.overdueFor = since;
                        w.overdueStep = stepNow();
                    }
                } else {
                    w.setDeadline(m_noteAfterNs - late);
                }
            }
        }
    });
}

void EventLoopStallWatch::stop()
{
    Watcher& w = *m_watcher;
    if (!w.thread.joinable())
        return;
    if (s_continueSigns.load() == &w.signs) {
        ::sigaction(SIGCONT, &w.previousAction, nullptr);
        s_continueSigns.store(nullptr);
        // A handler that took the signs before they were withdrawn ends
        // first: it may still write to them.
        while (s_handlersRunning.load() > 0)
            std::this_thread::yield();
    }
    w.stopping.store(true, std::memory_order_release);
    w.signs.poke();
    w.thread.join();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        disconnect(dispatcher, nullptr, this, nullptr);
    ::close(w.timerFd);
    w.timerFd = -1;
    w.signs.busy.store(false);
}

std::chrono::milliseconds EventLoopStallWatch::longest() const
{
    return std::chrono::milliseconds(m_watcher->longestMs.load(std::memory_order_acquire));
}

QString EventLoopStallWatch::longestStep() const
{
    std::lock_guard lock(m_watcher->stepMutex);
    return m_watcher->longestStep;
}

void EventLoopStallWatch::resetLongest()
{
    std::lock_guard lock(m_watcher->stepMutex);
    m_watcher->longestMs.store(0, std::memory_order_release);
    m_watcher->longestStep.clear();
}

// On the watched thread. The loop turns busy with the first event it
// delivers after it waited, and answers again only when it returns to
// wait: the events that work sends on the way (a dialog being built sends
// thousands) are part of one stall. Turning busy arms the watcher's
// deadline and waiting clears it, so that an idle loop leaves the watcher
// asleep.
void EventLoopStallWatch::signOfLife(bool eventStarts)
{
    Watcher& w = *m_watcher;
    const bool busy = w.signs.busy.load(std::memory_order_relaxed);
    if (eventStarts == busy)
        return;
    const qint64 now = m_clock().count();
    if (busy) {
        const qint64 since = w.signs.since.load(std::memory_order_relaxed);
        gapEnded(now - since, since);
    }
    std::lock_guard lock(w.armMutex);
    w.signs.since.store(now, std::memory_order_release);
    w.signs.busy.store(eventStarts, std::memory_order_release);
    w.setDeadline(eventStarts ? m_noteAfterNs : 0);
}

void EventLoopStallWatch::gapEnded(qint64 lengthNs, qint64 startedAt)
{
    Watcher& w = *m_watcher;
    const qint64 ms = lengthNs / kNsPerMs;
    const bool longer = ms > w.longestMs.load(std::memory_order_relaxed);
    const bool stall = ms >= m_options.threshold.count();
    if (!longer && !stall)
        return;
    QString step;
    {
        std::lock_guard lock(w.stepMutex);
        step = (w.overdueFor == startedAt && !w.overdueStep.isEmpty()) ? w.overdueStep : stepNow();
        if (longer) {
            w.longestMs.store(ms, std::memory_order_release);
            w.longestStep = step;
        }
    }
    if (stall)
        report(std::chrono::milliseconds(ms), step);
}

void EventLoopStallWatch::report(std::chrono::milliseconds length, const QString& step)
{
    if (onStall)
        onStall(length, step);
}

bool EventLoopStallWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Only the watched thread's events reach an application-wide filter.
    signOfLife(true);
    s_receiverClass.store(watched->metaObject()->className(), std::memory_order_release);
    s_eventType.store(int(event->type()), std::memory_order_release);
    return false;
}

} // namespace quorvane

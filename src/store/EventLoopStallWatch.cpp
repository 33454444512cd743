#include "store/EventLoopStallWatch.h"

#include "platform/ContinueSignal.h"
#include "platform/WakeableSleep.h"
#include "store/DiagnosticLogger.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QMetaEnum>

#include <mutex>
#include <thread>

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

} // namespace

EventLoopStallWatch::Step::Step(const char* label) : m_previous(s_stepLabel.exchange(label, std::memory_order_acq_rel)) {}

EventLoopStallWatch::Step::~Step() { s_stepLabel.store(m_previous, std::memory_order_release); }

// The thread that notes the step of an overdue gap. It sleeps with no
// time-out: a deadline, armed by the loop only while it is busy, wakes it
// once a gap is overdue, and a wake-up to stop or when the process
// continues after a stop.
struct EventLoopStallWatch::Watcher {
    std::thread thread;
    WakeableSleep sleep; // open for the watch's life
    ContinueSignal continueSignal;
    std::atomic<bool> stopping{false};
    std::atomic<quint64> wakeups{0};
    // Written by the watched thread: whether it is busy, and since when it
    // is busy or waiting.
    std::atomic<bool> busy{false};
    std::atomic<qint64> since{0};
    // The loop's state when the process continued: a stopped process
    // cannot change it, so it is the state the stop found.
    std::atomic<bool> continuedBusy{false};
    std::atomic<qint64> continuedSign{0};
    std::mutex armMutex; // busy's changes and the deadline's arming

    std::atomic<qint64> longestMs{0};
    mutable std::mutex stepMutex;
    qint64 overdueFor = -1; // the sign whose gap overdueStep names
    QString overdueStep;
    QString longestStep;

    // Inside the handler of SIGCONT: atomics and a wake-up only.
    static void processContinued(void* context)
    {
        auto* w = static_cast<Watcher*>(context);
        w->continuedBusy.store(w->busy.load(std::memory_order_acquire), std::memory_order_relaxed);
        w->continuedSign.store(w->since.load(std::memory_order_acquire), std::memory_order_release);
        w->sleep.wakeUp();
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

EventLoopStallWatch::~EventLoopStallWatch() { stop(); }

void EventLoopStallWatch::setClock(Clock clock) { m_clock = std::move(clock); }

quint64 EventLoopStallWatch::watcherWakeups() const { return m_watcher->wakeups.load(std::memory_order_acquire); }

void EventLoopStallWatch::start()
{
    Watcher& w = *m_watcher;
    if (w.thread.joinable())
        return;
    if (!w.sleep.isOpen()) {
        DiagnosticLogger::shared().log(QStringLiteral("GUI_STALL_WATCH_OFF"),
                                       {{QStringLiteral("errno"), QString::number(w.sleep.error())}});
        return;
    }
    // A wake-up left from the last stop is no continue.
    w.sleep.clearWakeUp();
    w.stopping.store(false);
    w.wakeups.store(0);
    {
        // The caller runs on the watched thread: busy until the loop waits.
        std::lock_guard lock(w.armMutex);
        w.since.store(m_clock().count(), std::memory_order_release);
        w.busy.store(true, std::memory_order_release);
        w.sleep.setDeadline(std::chrono::nanoseconds(m_noteAfterNs));
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    // The loop's own hooks mark where it returns to wait; they are emitted
    // on the watched thread, so a direct call.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { signOfLife(false); }, Qt::DirectConnection);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { signOfLife(false); }, Qt::DirectConnection);
    }
    // Only one watch at a time can hold the signal; the others measure
    // gaps without it.
    w.continueSignal.install(&Watcher::processContinued, &w);

    w.thread = std::thread([this] {
        Watcher& w = *m_watcher;
        while (true) {
            const WakeableSleep::Woken woken = w.sleep.sleep();
            w.wakeups.fetch_add(1, std::memory_order_acq_rel);
            if (w.stopping.load(std::memory_order_acquire))
                break;
            if (woken.wokenUp && !w.continuedBusy.load(std::memory_order_acquire)) {
                // The gap of a busy loop counts the stop itself. Of a
                // waiting loop only the start of the wait is known: the
                // stop lies somewhere in it, if there was one.
                const qint64 waitedMs = (m_clock().count() - w.continuedSign.load(std::memory_order_acquire)) / kNsPerMs;
                const QDateTime waitingSince = QDateTime::currentDateTime().addMSecs(-waitedMs);
                QMetaObject::invokeMethod(
                    this,
                    [this, waitingSince] {
                        if (onContinued)
                            onContinued(waitingSince);
                    },
                    Qt::QueuedConnection);
            }
            if (woken.deadline) {
                std::lock_guard lock(w.armMutex);
                if (!w.busy.load(std::memory_order_acquire))
                    continue;
                const qint64 since = w.since.load(std::memory_order_acquire);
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
                    w.sleep.setDeadline(std::chrono::nanoseconds(m_noteAfterNs - late));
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
    // Withdrawn first: no continue is told once the thread has gone.
    w.continueSignal.uninstall();
    w.stopping.store(true, std::memory_order_release);
    w.sleep.wakeUp();
    w.thread.join();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        disconnect(dispatcher, nullptr, this, nullptr);
    w.sleep.setDeadline(std::chrono::nanoseconds(0));
    w.busy.store(false);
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
    const bool busy = w.busy.load(std::memory_order_relaxed);
    if (eventStarts == busy)
        return;
    const qint64 now = m_clock().count();
    if (busy) {
        const qint64 since = w.since.load(std::memory_order_relaxed);
        gapEnded(now - since, since);
    }
    std::lock_guard lock(w.armMutex);
    w.since.store(now, std::memory_order_release);
    w.busy.store(eventStarts, std::memory_order_release);
    w.sleep.setDeadline(std::chrono::nanoseconds(eventStarts ? m_noteAfterNs : 0));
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

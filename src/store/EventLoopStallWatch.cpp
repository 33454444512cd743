#include "store/EventLoopStallWatch.h"

#include "store/DiagnosticLogger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorvane {

namespace {

// What the watched thread is doing, written as each event is delivered and
// read by the watcher during a stall.
std::atomic<const char*> s_receiverClass{nullptr};
std::atomic<int> s_eventType{0};
std::atomic<const char*> s_stepLabel{nullptr};

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

} // namespace

EventLoopStallWatch::Step::Step(const char* label) : m_previous(s_stepLabel.exchange(label, std::memory_order_acq_rel)) {}

EventLoopStallWatch::Step::~Step() { s_stepLabel.store(m_previous, std::memory_order_release); }

// The thread that asks for signs of life. One question is out at a time;
// the step in progress is noted when the answer is first overdue, which is
// while the work that holds the loop still runs.
struct EventLoopStallWatch::Watcher {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<qint64> sentAt{0};      // 0: no question out
    std::atomic<qint64> longestMs{0};
    std::mutex stepMutex;
    QString overdueStep;                // noted for the question out
    QString longestStep;
};

EventLoopStallWatch::EventLoopStallWatch(QObject* parent) : EventLoopStallWatch(Options{}, parent) {}

EventLoopStallWatch::EventLoopStallWatch(Options options, QObject* parent)
    : QObject(parent), m_options(options), m_watcher(std::make_unique<Watcher>())
{
    onStall = [](std::chrono::milliseconds length, const QString& step) {
        DiagnosticLogger::shared().log(QStringLiteral("GUI_STALL"),
                                       {{QStringLiteral("ms"), QString::number(length.count())},
                                        {QStringLiteral("step"), step}});
    };
}

EventLoopStallWatch::~EventLoopStallWatch() { stop(); }

void EventLoopStallWatch::start()
{
    if (m_watcher->thread.joinable())
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    m_watcher->stopping = false;
    m_watcher->sentAt.store(0);
    m_watcher->thread = std::thread([this] {
        Watcher& w = *m_watcher;
        const qint64 interval = m_options.interval.count();
        const qint64 threshold = m_options.threshold.count();
        std::unique_lock lock(w.mutex);
        while (!w.stopping) {
            w.wake.wait_for(lock, m_options.interval, [&] { return w.stopping; });
            if (w.stopping)
                break;
            const qint64 sent = w.sentAt.load(std::memory_order_acquire);
            const qint64 now = nowMs();
            if (sent == 0) {
                const qint64 stamp = now;
                w.sentAt.store(stamp, std::memory_order_release);
                QMetaObject::invokeMethod(this, [this, stamp] { answered(quint64(stamp)); }, Qt::QueuedConnection);
            } else if (now - sent >= std::min(threshold, interval * 2)) {
                std::lock_guard stepLock(w.stepMutex);
                if (w.overdueStep.isEmpty())
                    w.overdueStep = stepNow();
            }
        }
    });
}

void EventLoopStallWatch::stop()
{
    if (!m_watcher->thread.joinable())
        return;
    {
        std::lock_guard lock(m_watcher->mutex);
        m_watcher->stopping = true;
    }
    m_watcher->wake.notify_all();
    m_watcher->thread.join();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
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

void EventLoopStallWatch::answered(quint64 sent)
{
    Watcher& w = *m_watcher;
    const qint64 length = nowMs() - qint64(sent);
    QString step;
    {
        std::lock_guard lock(w.stepMutex);
        step = std::exchange(w.overdueStep, QString());
        if (length > w.longestMs.load(std::memory_order_acquire)) {
            w.longestMs.store(length, std::memory_order_release);
            w.longestStep = step;
        }
    }
    w.sentAt.store(0, std::memory_order_release);
    if (length >= m_options.threshold.count())
        report(std::chrono::milliseconds(length), step.isEmpty() ? QStringLiteral("unknown") : step);
}

void EventLoopStallWatch::report(std::chrono::milliseconds length, const QString& step)
{
    if (onStall)
        onStall(length, step);
}

bool EventLoopStallWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Only the watched thread's events reach an application-wide filter.
    s_receiverClass.store(watched->metaObject()->className(), std::memory_order_release);
    s_eventType.store(int(event->type()), std::memory_order_release);
    return false;
}

} // namespace quorvane

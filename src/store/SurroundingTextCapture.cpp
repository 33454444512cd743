/*
 * Runs reads of surrounding text on a low-priority worker thread and passes the cleaned results
 * back through the owner's event loop. request() fills a single pending slot and starts
 * runPending() on the worker only if it is not already running; runPending() empties the slot
 * until it finds nothing there. The mutex covers the slot and the running flag together, and is
 * not held during a read.
 */
#include "store/SurroundingTextCapture.h"

#include "platform/SurroundingTextReader.h"
#include "store/DiagnosticLogger.h"
#include "store/PerceivedText.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringList>

namespace quorvane {

SurroundingTextCapture::SurroundingTextCapture(SurroundingTextReader* reader, QObject* parent)
    : QObject(parent), m_reader(reader), m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("quorvane-context"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
}

SurroundingTextCapture::~SurroundingTextCapture()
{
    {
        // Emptying the slot makes the worker stop after its current read. The lock must be
        // released before wait(), since runPending() takes it once more before it can return.
        QMutexLocker lock(&m_mutex);
        m_pending.reset();
    }
    m_thread.quit();
    m_thread.wait();
}

void SurroundingTextCapture::request(qint64 pid, const std::optional<QString>& selectedText, qint64 changeCount)
{
    if (!m_reader)
        return;
    QMutexLocker lock(&m_mutex);
    m_pending = Job{pid, selectedText, changeCount};
    if (m_running)
        return; // the read under way takes this one next
    m_running = true;
    QMetaObject::invokeMethod(m_worker, [this] { runPending(); }, Qt::QueuedConnection);
}

void SurroundingTextCapture::runPending()
{
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_pending) {
                // Cleared under the same lock that found the slot empty. Otherwise a request in
                // between would see a running worker and leave a job that nobody picks up.
                m_running = false;
                return;
            }
            job = *m_pending;
            m_pending.reset();
        }
        const SurroundingText text = m_reader->read(job.pid, job.selectedText, beforeLength, afterLength);
        for (const SurroundingText::Step& step : text.trace)
            DiagnosticLogger::shared().log(step.event, step.details);
        const std::optional<QString> before = text.before ? sanitize(*text.before) : std::nullopt;
        const std::optional<QString> after = text.after ? sanitize(*text.after) : std::nullopt;
        if (!before && !after)
            continue;
        QPointer<SurroundingTextCapture> self(this);
        // Queued to this object, so the signal is emitted on its thread and not on the worker.
        QMetaObject::invokeMethod(
            this,
            [self, job, before, after] {
                if (self)
                    Q_EMIT self->captured(job.changeCount, job.selectedText, before, after);
            },
            Qt::QueuedConnection);
    }
}

std::optional<QString> SurroundingTextCapture::sanitize(const QString& text)
{
    QString out = text;
    for (QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(u'\t')})
        out.replace(c, QLatin1Char(' '));
    out = removingJunkTokens(out);
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QString SurroundingTextCapture::removingJunkTokens(const QString& text)
{
    // Skipping empty parts is what trims the ends and collapses runs: "  a   b " gives "a b".
    QStringList kept;
    for (const QString& piece : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (PerceivedText::length(piece) < junkTokenLength)
            kept.append(piece);
    return kept.join(QLatin1Char(' '));
}

} // namespace quorvane

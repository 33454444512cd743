/*
 * Runs each intake on a worker thread and takes the result back through a QFutureWatcher on the
 * loader's own thread, where the pending count and the attachments are touched. A request passes a
 * room check, counts as pending, and when it finishes is counted off, appended if it gave an
 * image, and announced.
 */
#include "report/core/ScreenshotLoader.h"

#include "report/core/ReportAttachments.h"
#include "report/core/ScreenshotIntake.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace quorvane {

ScreenshotLoader::ScreenshotLoader(ReportAttachments& attachments, QObject* parent)
    : QObject(parent), m_attachments(attachments)
{
}

ScreenshotLoader::~ScreenshotLoader()
{
    // Loads still running finish into watchers that die with us.
    m_destroying = true;
    for (auto* watcher : findChildren<QFutureWatcher<std::optional<QImage>>*>())
        watcher->waitForFinished();
}

void ScreenshotLoader::addFile(const QString& path)
{
    // Loads under way are not counted here, so several can start for one free place; append
    // settles it on arrival.
    if (!m_attachments.hasRoom())
        return;
    ++m_pending;
    auto* watcher = new QFutureWatcher<std::optional<QImage>>(this);
    connect(watcher, &QFutureWatcher<std::optional<QImage>>::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        if (m_destroying)
            return;
        // Counted down before the signals, so that a slot reading pending() finds this load over.
        --m_pending;
        const std::optional<QImage> image = watcher->result();
        if (!image)
            Q_EMIT notAnImage(path);
        else
            m_attachments.append(*image); // dropped when five arrived first
        Q_EMIT loadFinished();
    });
    // Set after the connection, so that a quick load's finished signal is not missed.
    watcher->setFuture(QtConcurrent::run([path] { return ScreenshotIntake::fromFile(path); }));
}

void ScreenshotLoader::addImage(const QImage& image)
{
    if (!m_attachments.hasRoom())
        return;
    ++m_pending;
    auto* watcher = new QFutureWatcher<std::optional<QImage>>(this);
    connect(watcher, &QFutureWatcher<std::optional<QImage>>::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (m_destroying)
            return;
        --m_pending;
        if (const std::optional<QImage> reduced = watcher->result())
            m_attachments.append(*reduced);
        Q_EMIT loadFinished();
    });
    watcher->setFuture(QtConcurrent::run([image] { return ScreenshotIntake::fromImage(image); }));
}

} // namespace quorvane

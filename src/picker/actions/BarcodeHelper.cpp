/*
 * Loads and decodes a picture on the thread pool, then calls the completion on the helper's own
 * thread through a future watcher. Running jobs are kept in m_running, and the destructor waits
 * for them because they use the reader by pointer.
 */
#include "picker/actions/BarcodeHelper.h"

#include "platform/BarcodeReader.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

BarcodeHelper::BarcodeHelper(BarcodeReader& reader, QThreadPool* pool, QObject* parent)
    : QObject(parent), m_reader(reader), m_pool(pool ? pool : QThreadPool::globalInstance())
{
}

BarcodeHelper::~BarcodeHelper()
{
    for (QFuture<QStringList>& work : m_running)
        work.waitForFinished();
}

void BarcodeHelper::performDecode(const ItemImageSource& image,
                                  std::function<void(const std::optional<QString>&)> completion)
{
    BarcodeReader* reader = &m_reader;
    QFuture<QStringList> work = QtConcurrent::run(m_pool, [reader, image] {
        const QImage picture = image.load();
        return picture.isNull() ? QStringList() : reader->decode(picture);
    });
    m_running.removeIf([](const QFuture<QStringList>& f) { return f.isFinished(); });
    m_running.append(work);

    auto* watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [watcher, completion = std::move(completion)] {
        watcher->deleteLater();
        // Payloads "a" and "b" arrive as "a\nb". An undecodable picture, no codes and only one
        // empty payload all join to an empty string, which is passed on as none.
        const QString joined = watcher->result().join(QLatin1Char('\n'));
        if (completion)
            completion(joined.isEmpty() ? std::nullopt : std::optional<QString>(joined));
    });
    watcher->setFuture(work);
}

} // namespace quorvane

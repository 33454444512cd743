#pragma once

#include "picker/actions/ItemImageSource.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QThreadPool;

namespace quorvane {

class BarcodeReader;

// Reads the barcodes of a picture on a worker thread and hands what they
// hold back to the main thread.
class BarcodeHelper : public QObject {
    Q_OBJECT
public:
    explicit BarcodeHelper(BarcodeReader& reader, QThreadPool* pool = nullptr, QObject* parent = nullptr);
    // Waits for readings still running.
    ~BarcodeHelper() override;

    // `completion` runs once on the main thread with the payloads joined by
    // "\n", or none when the picture holds no readable code (or no longer
    // decodes).
    void performDecode(const ItemImageSource& image, std::function<void(const std::optional<QString>&)> completion);

private:
    BarcodeReader& m_reader;
    QThreadPool* m_pool;
    QList<QFuture<QStringList>> m_running;
};

} // namespace quorvane

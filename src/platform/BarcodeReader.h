#pragma once

#include <QImage>
#include <QStringList>

namespace quorvane {

// Finds the barcodes (QR codes and every other symbology the reader knows)
// in a picture and reads what they hold.
//
// decode() works before it returns; call it on a worker thread. Several
// calls may run at once.
class BarcodeReader {
public:
    virtual ~BarcodeReader() = default;

    // The text of every code found, in the reader's order; codes without
    // text are left out. Empty when there is none.
    virtual QStringList decode(const QImage& image) = 0;
};

} // namespace quorvane

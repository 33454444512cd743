// A picture from a backup, checked chunk by chunk before it is let in.
#include "FuzzTarget.h"
#include "platform/PngChunks.h"

#include <QBuffer>

QUORVANE_FUZZ_TARGET(PngChunks)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    if (device.open(QIODevice::ReadOnly))
        (void)quorvane::pngIsWhole(device);
}

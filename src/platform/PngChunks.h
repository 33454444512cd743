#pragma once

#include <QString>

class QIODevice;

namespace quorvane {

// Whether a PNG file is whole, judged without decoding a pixel: the
// signature, an IHDR chunk first, every chunk's CRC-32 over its type and
// data, and IEND last. A flipped byte anywhere or a file cut short fails;
// it reads the file once at checksum speed, where a decode of a 4K picture
// costs a tenth of a second.
bool pngFileIsWhole(const QString& path);
// The same over a device open for reading, from its start.
bool pngIsWhole(QIODevice& device);

} // namespace quorvane

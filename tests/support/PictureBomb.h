#pragma once

// A small PNG file that claims a huge picture: black and white, all zeros,
// so that its pixel rows compress to almost nothing. It decodes, given the
// memory, which is what makes it a bomb.
#include <QByteArray>
#include <QtEndian>
#include <array>

namespace quorvane::test {

inline quint32 pngCrc(const QByteArray& bytes)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    quint32 length = qToBigEndian(quint32(data.size()));
    chunk.append(reinterpret_cast<const char*>(&length), 4);
    const QByteArray body = QByteArray(type, 4) + data;
    chunk.append(body);
    quint32 crc = qToBigEndian(pngCrc(body));
    chunk.append(reinterpret_cast<const char*>(&crc), 4);
    return chunk;
}

// A 1-bit greyscale PNG of `width` x `height` black pixels.
inline QByteArray pngBomb(quint32 width, quint32 height)
{
    QByteArray header;
    const quint32 w = qToBigEndian(width);
    const quint32 h = qToBigEndian(height);
    header.append(reinterpret_cast<const char*>(&w), 4);
    header.append(reinterpret_cast<const char*>(&h), 4);
    header.append(char(1)); // bit depth
    header.append(char(0)); // greyscale
    header.append(3, char(0)); // compression, filter, interlace
    // Each row: a filter byte and the packed bits, all zero.
    const QByteArray rows(qsizetype(1 + (width + 7) / 8) * height, char(0));
    const QByteArray zlib = qCompress(rows, 9).mid(4); // qCompress puts the length first
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib)
        + pngChunk("IEND", {});
}

} // namespace quorvane::test

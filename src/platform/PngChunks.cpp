/*
 * Walks a PNG's chunks in file order and accepts the file only when its structure and checksums
 * agree. The path version opens the file and hands it to the device version, which checks the
 * signature and then takes length, type, data and CRC per chunk until IEND. Each read must leave
 * the device where the next one starts, so a short read ends the walk with false.
 */
#include "platform/PngChunks.h"

#include <QFile>
#include <QtEndian>
#include <zlib.h>

namespace quorvane {

namespace {

constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qint64 signatureLength = 8;
// The format caps a chunk's length at 2^31 - 1.
constexpr quint32 maxChunkLength = 0x7fffffffu;
constexpr qint64 readBlock = 1 << 20;

bool readExactly(QIODevice& file, char* into, qint64 length)
{
    return file.read(into, length) == length;
}

// The chunk's data, `length` bytes, folded into `crc` block by block, so
// that a large chunk never sits in memory whole.
bool foldData(QIODevice& file, quint32 length, uLong& crc, QByteArray& block)
{
    for (qint64 left = length; left > 0;) {
        const qint64 step = qMin(left, readBlock);
        if (!readExactly(file, block.data(), step))
            return false;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), uInt(step));
        left -= step;
    }
    return true;
}

} // namespace

bool pngFileIsWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && pngIsWhole(file);
}

bool pngIsWhole(QIODevice& file)
{
    if (file.isSequential() || !file.seek(0))
        return false;
    char signature[signatureLength];
    if (!readExactly(file, signature, signatureLength) || memcmp(signature, pngSignature, signatureLength) != 0)
        return false;
    // One buffer serves every chunk: a length is checked against the rest of the file first, so no
    // step in foldData() exceeds it.
    QByteArray block(qMin(readBlock, file.size()), Qt::Uninitialized);
    for (bool first = true;; first = false) {
        uchar head[8];
        if (!readExactly(file, reinterpret_cast<char*>(head), sizeof head))
            return false;
        const quint32 length = qFromBigEndian<quint32>(head);
        // With 100 bytes left after the head, a claimed length of 101 is refused before its data
        // is read.
        if (length > maxChunkLength || length > quint64(file.size() - file.pos()))
            return false;
        const QByteArray type(reinterpret_cast<const char*>(head + 4), 4);
        // Fails both when the first chunk is something else and when a later one is IHDR again.
        if (first != (type == "IHDR"))
            return false;
        // The CRC starts with the four type bytes; the length is not part of it.
        uLong crc = crc32(0L, head + 4, 4);
        if (!foldData(file, length, crc, block))
            return false;
        uchar stored[4];
        if (!readExactly(file, reinterpret_cast<char*>(stored), sizeof stored))
            return false;
        if (qFromBigEndian<quint32>(stored) != quint32(crc))
            return false;
        if (type == "IEND")
            return true;
    }
}

} // namespace quorvane

#pragma once

// Zip archives built by hand for the tests of what reads archives from
// outside: folders, symbolic links, encrypted entries and size claims that
// lie, none of which the program's own writer would make.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <zip.h>

namespace quorvane::test {

struct ZipEntry {
    enum class Kind { file, directory, symlink };
    QString name;
    QByteArray data; // a link's target for a symlink
    Kind kind = Kind::file;
    bool encrypted = false;
    bool stored = false; // as it is, not deflated
};

inline bool writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    for (const ZipEntry& e : entries) {
        zip_int64_t index = -1;
        if (e.kind == ZipEntry::Kind::directory) {
            index = zip_dir_add(za, e.name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip frees the copy with the source, but keeps no buffer
            // (and frees none) for an empty entry.
            void* copy = nullptr;
            if (!e.data.isEmpty()) {
                copy = malloc(size_t(e.data.size()));
                memcpy(copy, e.data.constData(), size_t(e.data.size()));
            }
            zip_source_t* source = zip_source_buffer(za, copy, zip_uint64_t(e.data.size()), 1);
            index = zip_file_add(za, e.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0)
            return zip_discard(za), false;
        const mode_t mode = e.kind == ZipEntry::Kind::symlink ? (S_IFLNK | 0777)
                          : e.kind == ZipEntry::Kind::directory ? (S_IFDIR | 0755)
                                                                 : (S_IFREG | 0644);
        zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(mode) << 16);
        if (e.stored && zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
            return zip_discard(za), false;
        if (e.encrypted && zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_AES_256, "secret") != 0)
            return zip_discard(za), false;
    }
    return zip_close(za) == 0;
}

// Makes the archive claim `declared` bytes for the entry, in its local
// header and in the central directory, while holding the same few bytes.
inline bool declareSize(const QString& path, const QByteArray& entryName, quint32 declared)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    int patched = 0;
    for (qsizetype i = 0; i + 46 < bytes.size(); ++i) {
        const quint32 signature = qFromLittleEndian<quint32>(bytes.constData() + i);
        if (signature == 0x04034b50) {
            const quint16 nameLength = qFromLittleEndian<quint16>(bytes.constData() + i + 26);
            if (bytes.mid(i + 30, nameLength) == entryName)
                qToLittleEndian<quint32>(declared, bytes.data() + i + 22), ++patched;
        } else if (signature == 0x02014b50) {
            const quint16 nameLength = qFromLittleEndian<quint16>(bytes.constData() + i + 28);
            if (bytes.mid(i + 46, nameLength) == entryName)
                qToLittleEndian<quint32>(declared, bytes.data() + i + 24), ++patched;
        }
    }
    f.seek(0);
    f.write(bytes);
    return patched == 2;
}

} // namespace quorvane::test

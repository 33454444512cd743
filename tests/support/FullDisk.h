#pragma once

// Disks that fill up, for the tests of what a write does when not all of
// its bytes fit.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>

namespace quorvane::test {

// While it lives, no file of this process may grow beyond `maxBytes`: a
// write past the limit stores what fits and then fails (EFBIG), exactly as
// on a disk that fills up half-way. Works on any file system and for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t maxBytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = maxBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = SIG_DFL;
};

// A small tmpfs of its own, nearly filled by a ballast file. Mounting
// needs root; isMounted() tells whether it worked.
class SmallTmpfs {
public:
    explicit SmallTmpfs(int sizeKiB = 256)
    {
        const QByteArray where = QFile::encodeName(m_dir.path());
        const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k,mode=0700";
        m_mounted = ::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

    // Fills the file system until about `freeKiB` are left.
    void fillLeaving(int freeKiB)
    {
        QFile ballast(m_dir.filePath(QStringLiteral("ballast")));
        ballast.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray block(4096, 'b');
        while (ballast.write(block) == block.size()) {
        }
        ballast.close();
        ballast.resize(std::max<qint64>(0, ballast.size() - qint64(freeKiB) * 1024));
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace quorvane::test

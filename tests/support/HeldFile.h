#pragma once

// A file that cannot be read until the test hands over its bytes: a named
// pipe in its place holds the reader in its read, however fast the
// machine, while the test does what must happen meanwhile.
#include "TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::test {

class HeldFile {
public:
    explicit HeldFile(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
    }
    // A reader still waiting gets an empty list rather than hanging.
    ~HeldFile() { release("[]"); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool made() const { return m_made; }

    // Writes `bytes` to the reader, once it has opened the file, and ends
    // the file there.
    bool release(const QByteArray& bytes)
    {
        if (!m_made || m_released)
            return false;
        m_released = true;
        int fd = -1;
        // Opening for writing without blocking fails until a reader is there.
        waitUntil([&] {
            fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return fd >= 0 || errno != ENXIO;
        });
        if (fd < 0)
            return false;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
        return done == bytes.size();
    }

private:
    QByteArray m_path;
    bool m_made = false;
    bool m_released = false;
};

} // namespace quorvane::test

#pragma once

// A file that cannot be read until the test hands over its bytes: a named
// pipe in its place holds the reader in its read, however fast the
// machine, while the test does what must happen meanwhile.
#include "TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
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

// A held file whose bytes a thread of its own hands over when the test asks
// (handOver), or by itself once `patience` has passed: code that reads it
// on the test's own thread, as it should not, is let go again instead of
// hanging the test, and unasked() tells that it waited.
class HeldFileOnItsThread {
public:
    HeldFileOnItsThread(const QString& path, QByteArray bytes, std::chrono::milliseconds patience = std::chrono::seconds(20))
        : m_path(QFile::encodeName(path)), m_bytes(std::move(bytes))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_thread = std::thread([this, patience] { run(patience); });
    }
    ~HeldFileOnItsThread()
    {
        handOver();
        if (!m_thread.joinable())
            return;
        // Whatever no reader took is read here, so that the thread ends.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        while (!m_done) {
            char sink[1 << 16];
            if (fd >= 0)
                (void)!::read(fd, sink, sizeof sink);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_thread.join();
        if (fd >= 0)
            ::close(fd);
    }
    HeldFileOnItsThread(const HeldFileOnItsThread&) = delete;
    HeldFileOnItsThread& operator=(const HeldFileOnItsThread&) = delete;

    bool made() const { return m_made; }
    void handOver()
    {
        {
            std::lock_guard lock(m_mutex);
            m_asked = true;
        }
        m_wake.notify_all();
    }
    // The bytes went out without being asked for.
    bool unasked() const { return m_unasked; }

private:
    void run(std::chrono::milliseconds patience)
    {
        {
            std::unique_lock lock(m_mutex);
            m_unasked = !m_wake.wait_for(lock, patience, [this] { return m_asked; });
        }
        // Waits for the reader, as long as it takes.
        const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            m_done = true;
            return;
        }
        qsizetype done = 0;
        while (done < m_bytes.size()) {
            const ssize_t n = ::write(fd, m_bytes.constData() + done, size_t(m_bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
        m_done = true;
    }

    QByteArray m_path;
    QByteArray m_bytes;
    bool m_made = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    std::atomic_bool m_unasked = false;
    std::atomic_bool m_done = false;
    std::thread m_thread;
};

} // namespace quorvane::test

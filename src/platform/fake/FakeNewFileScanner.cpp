/*
 * Lists files and keeps marker times from memory, under one mutex, so a test can steer a scan
 * running on another thread. A listing picks its files first, then waits while listings are held,
 * and last runs a one-time action before it returns. File sizes are the exception: they come from
 * the real disk.
 */
#include "platform/fake/FakeNewFileScanner.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <utility>

namespace quorvane {

void FakeNewFileScanner::saveFile(const QString& path, const QDateTime& modified)
{
    QMutexLocker lock(&m_mutex);
    for (ListedFile& file : m_files) {
        // Saving a known path again only moves its time, so a path is listed once.
        if (file.path == path) {
            file.modified = modified;
            return;
        }
    }
    m_files.append({path, modified});
}

void FakeNewFileScanner::removeMarker(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    m_markers.remove(path);
}

void FakeNewFileScanner::holdListings()
{
    QMutexLocker lock(&m_mutex);
    m_held = true;
}

void FakeNewFileScanner::releaseListings()
{
    QMutexLocker lock(&m_mutex);
    m_held = false;
    m_released.wakeAll();
}

void FakeNewFileScanner::afterNextListing(std::function<void()> action)
{
    QMutexLocker lock(&m_mutex);
    m_afterListing = std::move(action);
}

int FakeNewFileScanner::listingCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_listings;
}

QList<ListedFile> FakeNewFileScanner::filesModifiedAfter(const QString& folder, const QStringList& suffixes,
                                                         const QDateTime& since) const
{
    QMutexLocker lock(&m_mutex);
    ++m_listings;
    QList<ListedFile> found;
    for (const ListedFile& file : m_files) {
        const QFileInfo info(file.path);
        const bool suffixMatches = std::any_of(suffixes.begin(), suffixes.end(),
                                               [&](const QString& s) { return info.fileName().endsWith(s); });
        // Only files directly in the folder count, and a time equal to since is left out.
        if (info.path() == folder && suffixMatches && file.modified > since)
            found.append(file);
    }
    // The result is already fixed, so files saved during the wait are missing from it. Waiting
    // frees the mutex, which lets releaseListings() in.
    while (m_held)
        m_released.wait(&m_mutex);
    // Taken out so that it runs once, and run unlocked because an action calling saveFile() would
    // otherwise deadlock.
    if (auto action = std::exchange(m_afterListing, nullptr)) {
        lock.unlock();
        action();
    }
    return found;
}

std::optional<QDateTime> FakeNewFileScanner::markerTime(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_markers.constFind(path);
    if (it == m_markers.constEnd())
        return std::nullopt;
    return *it;
}

bool FakeNewFileScanner::resetMarker(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    m_markers.insert(path, m_clock.now());
    return true;
}

qint64 FakeNewFileScanner::fileSize(const QString& path) const
{
    const QFileInfo info(path);
    // A missing file gives -1, which keeps it apart from an empty one with 0.
    return info.exists() ? info.size() : -1;
}

bool FakeNewFileScanner::setMarkerTime(const QString& path, const QDateTime& time)
{
    QMutexLocker lock(&m_mutex);
    // Changes an existing marker only; resetMarker() is what creates one.
    if (!m_markers.contains(path))
        return false;
    m_markers.insert(path, time);
    return true;
}

} // namespace quorvane

#pragma once

#include "platform/Clock.h"
#include "platform/NewFileScanner.h"

#include <QHash>
#include <QMutex>
#include <QWaitCondition>
#include <functional>

namespace quorvane {

// Files and markers in memory, with times the test chooses. Listings can be
// held back, to stand for a scan that is still running.
class FakeNewFileScanner : public NewFileScanner {
public:
    // `clock` dates the markers that resetMarker() creates.
    explicit FakeNewFileScanner(const Clock& clock) : m_clock(clock) {}

    // Adds a file, or changes its time; listed in the order first added.
    void saveFile(const QString& path, const QDateTime& modified);
    void removeMarker(const QString& path);

    // Listings wait inside filesModifiedAfter() until released.
    void holdListings();
    void releaseListings();
    // Runs once, right after the next listing has looked at the files:
    // stands for a file saved while a scan is under way.
    void afterNextListing(std::function<void()> action);
    int listingCount() const;

    QList<ListedFile> filesModifiedAfter(const QString& folder, const QStringList& suffixes,
                                         const QDateTime& since) const override;
    std::optional<QDateTime> markerTime(const QString& path) const override;
    bool resetMarker(const QString& path) override;
    bool setMarkerTime(const QString& path, const QDateTime& time) override;
    // The size of the real file: the tests write the pictures themselves,
    // only their listing and times are made up.
    qint64 fileSize(const QString& path) const override;

private:
    const Clock& m_clock;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_released;
    QList<ListedFile> m_files;
    QHash<QString, QDateTime> m_markers;
    bool m_held = false;
    mutable int m_listings = 0;
    mutable std::function<void()> m_afterListing;
};

} // namespace quorvane

#pragma once

#include "boards/Board.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

namespace quorvane {

// "boards.json": the whole library as one JSON array of board objects,
// pretty-printed with sorted keys, always replaced whole.
//
// Reading costs the user nothing it can avoid: a board record that does
// not decode is dropped and counted while the others load, and a file that
// is not a JSON array at all is moved aside as
// "boards.json.unreadable-<time>" before anything could save over it. A
// file that lost records is copied aside under the same kind of name, so
// the dropped boards stay on disk.
class BoardLibraryFile {
public:
    explicit BoardLibraryFile(QString path, const Clock& clock = Clock::system());

    struct LoadResult {
        QList<Board> boards;
        int droppedBoards = 0;
        // Identifiers of dropped records that still named one: their asset
        // folders must outlive this run's clean-up.
        QSet<QUuid> droppedIds;
        bool unreadable = false;  // not a JSON array: nothing loaded
        // Where the unreadable or partly read file was set aside; empty when
        // it could not be, which forbids saving over it.
        QString asidePath;
    };
    // A missing file is an empty library, silently.
    LoadResult load();

    static QByteArray encode(const QList<Board>& boards);
    // Replaces the file whole, or leaves the old one as it was.
    static bool write(const QString& path, const QByteArray& data, QString* error);

    QString path() const { return m_path; }

private:
    QString setAside(bool keepOriginal);

    QString m_path;
    const Clock& m_clock;
};

} // namespace quorvane

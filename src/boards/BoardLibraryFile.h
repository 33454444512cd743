#pragma once

#include "boards/Board.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <optional>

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
//
// A library of half a million items is some hundred megabytes of JSON,
// seconds to encode: a write encodes only the boards that changed since the
// file was last read or written, and copies the records of the others from
// the file as they stand (see Records).
class BoardLibraryFile {
public:
    explicit BoardLibraryFile(QString path, const Clock& clock = Clock::system());

    // Where each board's record lies in a file read or written here, with
    // the boards as they were then. Good for as long as the file on disk is
    // the one they were taken from (its size and time say so).
    struct Records {
        QList<Board> boards;
        struct Span {
            qint64 offset = 0;
            qint64 length = 0;
        };
        QList<Span> spans; // of boards[i]
        qint64 fileSize = -1;
        QDateTime modified;

        bool describe(const QString& path) const;
    };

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
        // The loaded boards' records, when the file stays in place.
        std::optional<Records> records;
        // `stop` was raised: what was read is incomplete and must not be used.
        bool stopped = false;
    };
    // A missing file is an empty library, silently. Raising `stop` from
    // another thread ends the reading between two boards.
    LoadResult load(const std::atomic_bool* stop = nullptr);

    static QByteArray encode(const QList<Board>& boards);
    // Replaces the file whole, or leaves the old one as it was.
    static bool write(const QString& path, const QByteArray& data, QString* error);

    // What a write did with each board.
    struct WriteCount {
        int encoded = 0;
        int copied = 0;
    };
    // Replaces the file whole with `boards`, or leaves the old one as it
    // was. A board that `records` holds unchanged has its record copied
    // from the file they describe; the others are encoded. On success
    // `records` describes the new file.
    static bool write(const QString& path, const QList<Board>& boards, Records& records, WriteCount* count,
                      QString* error);

    QString path() const { return m_path; }

private:
    QString setAside(bool keepOriginal);

    QString m_path;
    const Clock& m_clock;
};

} // namespace quorvane

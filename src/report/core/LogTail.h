#pragma once

#include <QString>

namespace quorvane {

// The end of the diagnostic log that a bug report carries. Only the current
// file is read, never the rotated one.
class LogTail {
public:
    static constexpr qint64 maxBytes = 55000;

    // The last `limit` bytes of the file decoded as UTF-8, a character cut
    // at the start of the window becoming replacement characters; "" when
    // the file is missing or unreadable.
    static QString read(const QString& path, qint64 limit = maxBytes);
};

} // namespace quorvane

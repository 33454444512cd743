#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace quorvane {

// What a reader found around the selection a copy came from. The texts
// are as the application holds them, at most the lengths asked for; the
// store cleans them. `found` is false when no way of reading applied, true
// when one did, even if it found nothing on either side.
struct SurroundingText {
    std::optional<QString> before;
    std::optional<QString> after;
    bool found = false;

    // What the reader did, for the diagnostic log: event names with roles,
    // counts and error codes, never the text read.
    struct Step {
        QString event;
        QMap<QString, QString> details;
    };
    QList<Step> trace;
};

// Reads the text just before and after the selection in the focused text
// of another application, through the desktop's accessibility interface.
class SurroundingTextReader {
public:
    virtual ~SurroundingTextReader() = default;

    // Whether this session has the interface at all (an accessibility bus
    // runs or can be started). Cheap; main thread.
    virtual bool isAvailable() = 0;

    // Blocks for at most a second or two: call it on a worker thread, and
    // always the same one. `selectedText` is what was copied; `pid` the
    // process whose window was in front.
    virtual SurroundingText read(qint64 pid, const std::optional<QString>& selectedText, int beforeLength,
                                 int afterLength) = 0;
};

} // namespace quorvane

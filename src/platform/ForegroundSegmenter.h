#pragma once

#include <QImage>
#include <QString>

namespace quorvane {

// What one search for a picture's subject gave.
struct ForegroundMask {
    enum class Status { found, noForeground, failed };
    Status status = Status::noForeground;
    // The picture's size, one grey byte a pixel: 255 where the subject is,
    // 0 on the background, in between along its edge. Null unless found.
    QImage mask;
    QString error; // why it failed, for the log

    static ForegroundMask of(QImage mask) { return {Status::found, std::move(mask), {}}; }
    static ForegroundMask none() { return {Status::noForeground, {}, {}}; }
    static ForegroundMask failure(QString error) { return {Status::failed, {}, std::move(error)}; }
};

// Finds the subject of a picture: the part that stands out from its
// background.
//
// segment() does the whole work before it returns, which takes a good part
// of a second on a large picture: call it on a worker thread, never on the
// GUI thread. Several calls may run at once on different threads.
class ForegroundSegmenter {
public:
    virtual ~ForegroundSegmenter() = default;

    // A subject that covers almost none or almost all of the picture is no
    // subject: these are the bounds, as shares of the picture's pixels.
    static constexpr double minSubjectShare = 0.01;
    static constexpr double maxSubjectShare = 0.99;

    virtual ForegroundMask segment(const QImage& image) = 0;
};

} // namespace quorvane

#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace quorvane {

// How a screenshot enters a report: reduced to at most 1600 pixels on its
// longer side, so that the form never holds a full-size picture.
class ScreenshotIntake {
public:
    static constexpr int maxDimension = 1600;

    // Decodes the file upright (its orientation applied) and already
    // reduced; none when it is not a readable image.
    static std::optional<QImage> fromFile(const QString& path);
    // An image object: unchanged when small enough, else redrawn smaller,
    // never below 1 pixel on a side; none when it holds no pixels.
    static std::optional<QImage> fromImage(const QImage& image);
};

} // namespace quorvane

#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace quorvane {

// Turns a report's screenshot into base64 JPEG text small enough to send:
// a ladder of ever smaller encodings, the first under the cap winning.
class ScreenshotEncoder {
public:
    static constexpr qsizetype maxCharacters = 800000;

    struct Step {
        int maxDimension;  // longer side in pixels; never enlarged
        int quality;       // JPEG quality 0-100
    };
    // 1600 px at 80, 1600 px at 50, 1000 px at 50.
    static const Step ladder[3];

    // The first step's text that has at most `cap` characters; none when no
    // step yields one (the screenshot is then left out of the report).
    static std::optional<QString> encode(const QImage& image, qsizetype cap = maxCharacters);
    // One step: the image redrawn at most `maxDimension` on its longer side
    // (at least 1 pixel on each), over white where it is transparent, as
    // base64 JPEG with padding and without line breaks.
    static std::optional<QString> jpegBase64(const QImage& image, int maxDimension, int quality);
};

} // namespace quorvane

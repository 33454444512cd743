#pragma once

#include "platform/ForegroundSegmenter.h"

namespace quorvane {

// Finds a picture's subject with OpenCV's GrabCut, which needs a first
// guess of what is background and what may be subject. The guess: the
// picture's outer edge is background; inside a rectangle inset from the
// edge, every pixel that does not look like one of the edge's colours may
// be subject; everything else is probably background. That suits the
// pictures people cut out most: an object or a person in front of a plain
// or soft background.
//
// The work runs on a copy scaled down to `workSide` pixels on its longer
// side; the mask is scaled back up, which also gives it soft edges.
class GrabCutSegmenter : public ForegroundSegmenter {
public:
    struct Tuning {
        int workSide = 640;
        int iterations = 5;
        // The share of each side left out around the rectangle that may
        // hold the subject.
        double inset = 0.04;
        // How far (RGB distance) a colour may lie from an edge colour and
        // still count as background in the first guess.
        double backgroundTolerance = 40.0;
    };

    GrabCutSegmenter() = default;
    explicit GrabCutSegmenter(const Tuning& tuning) : m_tuning(tuning) {}

    ForegroundMask segment(const QImage& image) override;

private:
    Tuning m_tuning;
};

} // namespace quorvane

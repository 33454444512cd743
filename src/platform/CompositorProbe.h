#pragma once

namespace quorvane {

// Whether a compositing manager draws the desktop. Without one, window
// opacity has no effect, so fades would only delay a window's arrival and
// departure.
class CompositorProbe {
public:
    virtual ~CompositorProbe() = default;
    virtual bool isCompositing() = 0;
};

} // namespace quorvane

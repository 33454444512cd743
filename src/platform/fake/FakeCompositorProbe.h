#pragma once

#include "platform/CompositorProbe.h"

namespace quorvane {

// A compositor that runs or not, as the test says.
class FakeCompositorProbe : public CompositorProbe {
public:
    explicit FakeCompositorProbe(bool compositing = true) : m_compositing(compositing) {}
    bool isCompositing() override { return m_compositing; }
    void setCompositing(bool compositing) { m_compositing = compositing; }

private:
    bool m_compositing;
};

} // namespace quorvane

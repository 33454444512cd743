#pragma once

#include "platform/CompositorProbe.h"

typedef struct _XDisplay Display;

namespace quorvane {

// A compositing manager announces itself by owning the selection
// _NET_WM_CM_S<screen>. Outside an X11 session (no "xcb" platform, no
// display) nothing is taken to composite.
class X11CompositorProbe : public CompositorProbe {
public:
    X11CompositorProbe();
    ~X11CompositorProbe() override;
    X11CompositorProbe(const X11CompositorProbe&) = delete;
    X11CompositorProbe& operator=(const X11CompositorProbe&) = delete;

    bool isCompositing() override;

private:
    Display* m_display = nullptr;
    unsigned long m_selection = 0;
};

} // namespace quorvane

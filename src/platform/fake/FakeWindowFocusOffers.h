#pragma once

#include "platform/WindowFocusOffers.h"

namespace quorvane {

// The user's choice of a window, made by the test.
class FakeWindowFocusOffers : public WindowFocusOffers {
    Q_OBJECT
public:
    using WindowFocusOffers::WindowFocusOffers;
    void offer(quint64 windowId) { Q_EMIT offered(windowId); }
};

} // namespace quorvane

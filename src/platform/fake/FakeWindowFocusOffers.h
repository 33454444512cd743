#pragma once

#include "platform/WindowFocusOffers.h"

namespace quorvane {

// The user's choice of a window, or the manager's own hand-over, made by
// the test.
class FakeWindowFocusOffers : public WindowFocusOffers {
    Q_OBJECT
public:
    using WindowFocusOffers::WindowFocusOffers;
    void offer(quint64 windowId) { Q_EMIT offered(windowId); }
    void fallBack(quint64 windowId) { Q_EMIT fellBackTo(windowId); }
};

} // namespace quorvane

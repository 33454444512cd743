#pragma once

#include "platform/SessionInfo.h"

#include <QString>

#include <functional>

namespace quorvane {

// What one look at the session found.
struct SessionVerdict {
    bool granted = false;
    QString reason; // a plain sentence for the user when not granted
};

// Looks at the session through `probe` until it can serve us, then keeps
// that answer: a running X server never loses its extensions. A refusal is
// looked at again on every question, so that a wait for access ends once
// the session can serve us (a server that could not be reached at first).
class ProbedSessionInfo : public SessionInfo {
public:
    explicit ProbedSessionInfo(std::function<SessionVerdict()> probe);

    bool isInputControlGranted() override;
    QString explanation() override;

private:
    std::function<SessionVerdict()> m_probe;
    bool m_granted = false;
    QString m_reason;
};

} // namespace quorvane

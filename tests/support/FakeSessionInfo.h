#pragma once

// A desktop session that grants the keyboard and paste, or not, as the test
// sets it.
#include "platform/SessionInfo.h"

namespace quorvane::test {

class FakeSessionInfo : public SessionInfo {
public:
    bool granted = true;
    QString reason = QStringLiteral("Quorvane needs an X11 session for its keyboard gesture.");

    bool isInputControlGranted() override { return granted; }
    QString explanation() override { return granted ? QString() : reason; }
};

} // namespace quorvane::test

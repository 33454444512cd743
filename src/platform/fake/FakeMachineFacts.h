/*
 * Answers each query from a public member, so a test can overwrite a value at any time and the
 * next call returns it.
 */
#pragma once

#include "platform/MachineFacts.h"

namespace quorvane {

// Machine facts as the test sets them.
class FakeMachineFacts : public MachineFacts {
public:
    QString os = QStringLiteral("Debian GNU/Linux 12 (bookworm), kernel 6.1.0-test");
    QString model = QStringLiteral("Test Machine 1");
    std::optional<QString> layout = QStringLiteral("us");

    QString operatingSystem() override { return os; }
    QString hardwareModel() override { return model; }
    std::optional<QString> keyboardLayout() override { return layout; }
};

} // namespace quorvane

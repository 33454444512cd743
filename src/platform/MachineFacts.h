#pragma once

#include <QString>

#include <optional>

namespace quorvane {

// Facts about the machine that a bug report names: the operating system,
// the computer's model and the keyboard layout in use.
class MachineFacts {
public:
    virtual ~MachineFacts() = default;
    // The distribution's name and the kernel release.
    virtual QString operatingSystem() = 0;
    // The model from the firmware tables, or "unknown".
    virtual QString hardwareModel() = 0;
    // The layout of the keyboard group in use, as the X server names it
    // ("us", "de(nodeadkeys)"); none when it cannot be read.
    virtual std::optional<QString> keyboardLayout() = 0;
};

} // namespace quorvane

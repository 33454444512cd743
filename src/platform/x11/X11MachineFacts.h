#pragma once

#include "platform/MachineFacts.h"

namespace quorvane {

// The operating system from os-release and the kernel, the model from DMI,
// the keyboard layout from the X server's XKB rules names and the group in
// use. Outside an X11 session there is no layout.
class X11MachineFacts : public MachineFacts {
public:
    QString operatingSystem() override;
    QString hardwareModel() override;
    std::optional<QString> keyboardLayout() override;

    // The layout of `group` from the rules names' layout and variant lists
    // ("us,de" and ",nodeadkeys" with group 1 give "de(nodeadkeys)").
    static std::optional<QString> layoutOfGroup(const QString& layouts, const QString& variants, int group);
};

} // namespace quorvane

#pragma once

#include <QString>

namespace quorvane {

// Facts about the machine for the start-up record of the event log.
namespace SystemInfo {

// The distribution's name and the kernel release,
// e.g. "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64".
QString operatingSystem();

// The machine model from the firmware tables (DMI product name), or
// "unknown" when the system does not expose one (containers, some ARM boards).
QString hardwareModel();

} // namespace SystemInfo

} // namespace quorvane

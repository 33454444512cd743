#pragma once

#include <QString>

#include <optional>

namespace quorvane {

// What a running process is called: the file name of its program and the
// name the kernel keeps for it, which a program may set itself (up to 15
// characters). A process of another user shows only the latter.
struct ProcessNames {
    QString executable; // file name of the program the process runs
    QString command;    // its name in the kernel's process table
};

// Read from `procRoot` (the proc file system); none once the process is gone.
std::optional<ProcessNames> processNames(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

} // namespace quorvane

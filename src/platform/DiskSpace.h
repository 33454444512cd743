#pragma once

#include <QString>
#include <optional>

namespace quorvane {

// Free room on the file system that holds a path, for work that writes a
// lot (an import, a backup) to check before it begins.
namespace DiskSpace {

// Bytes an unprivileged writer may still use on the file system of `path`
// (the path itself or its nearest existing parent); none when unknown.
std::optional<qint64> availableBytes(const QString& path);

} // namespace DiskSpace

} // namespace quorvane

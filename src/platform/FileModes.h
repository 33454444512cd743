/*
 * Translates Qt's file permission flags into POSIX mode bits.
 */
#pragma once

#include <QFileDevice>

#include <sys/stat.h>

#include <utility>

namespace quorvane {

// Qt's permission flags as the mode bits open() and chmod() take.
inline mode_t modeOf(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    // Owner, group and other flags are mapped one by one, and flags outside this table, such as
    // ReadUser, add nothing. ReadOwner with WriteOwner gives 0600.
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto& [permission, bit] : bits)
        if (permissions.testFlag(permission))
            mode |= bit;
    return mode;
}

} // namespace quorvane

/*
 * Wraps an errno value, with the system's own text for it, as a FileError.
 */
#include "platform/FileError.h"

#include <cstring>

namespace quorvane {

FileError FileError::fromErrno(int errnoValue)
{
    return FileError{QStringLiteral("posix"), errnoValue, QString::fromLocal8Bit(std::strerror(errnoValue))};
}

} // namespace quorvane

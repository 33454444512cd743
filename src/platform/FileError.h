#pragma once

#include <QString>

namespace quorvane {

// A failed file or archive operation: where the code comes from ("posix"
// for errno values, "zip" for the archive library, or a module's own
// name), the code, and a sentence for the user. Logs carry the domain and
// the code only ("posix 28"), never a path.
struct FileError {
    QString domain;
    int code = 0;
    QString message;

    QString logText() const { return domain + QLatin1Char(' ') + QString::number(code); }

    static FileError fromErrno(int errnoValue);
};

} // namespace quorvane

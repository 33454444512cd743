#pragma once

#include <QString>

namespace quorvane {

// Version facts of this build.
struct AppInfo {
    static QString shortVersion() { return QStringLiteral(QUORVANE_VERSION); }
    static QString buildNumber() { return QStringLiteral(QUORVANE_BUILD_NUMBER); }
    // "1.2.0 (42)": the version and the build number in parentheses.
    static QString appVersion() { return shortVersion() + QStringLiteral(" (") + buildNumber() + QLatin1Char(')'); }
};

} // namespace quorvane

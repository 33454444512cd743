#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quorvane {

class UserDefaults;

// Where bug reports are posted: the address this build was made with, or
// the one the settings file names under "bugReportEndpoint". A report
// carries the log and machine facts, so it only ever travels encrypted;
// plain http is accepted for this machine's own loopback address alone.
class ReportEndpoint {
public:
    static QString settingKey() { return QStringLiteral("bugReportEndpoint"); }
    static QString builtIn();

    // The endpoint in use; none when the configured text is not an
    // acceptable address (the report then cannot be sent).
    static std::optional<QUrl> current(const UserDefaults* defaults);
    // `text` as a URL when it is https, or http to a loopback host.
    static std::optional<QUrl> accepted(const QString& text);
};

} // namespace quorvane

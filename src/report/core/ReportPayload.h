#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvane {

// The body of one bug report: a compact JSON object whose keys are always
// all present, with "" or [] when there is nothing to carry. The key
// "macosVersion" is the service's name for the operating system's text.
struct ReportPayload {
    QString description;  // as the user typed it, not trimmed
    QString email;        // as typed; "" when the field is empty
    QString appVersion;
    QString macosVersion;
    QString hardware;
    QString log;          // the log's tail, or "" when the user left it out
    QStringList images;   // base64 JPEG texts
    QString state;        // the health snapshot

    QByteArray toJson() const;
};

} // namespace quorvane

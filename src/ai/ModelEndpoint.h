#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace quorvane {

// The address of the local model server as the user typed it, checked:
// only http on this computer's own loopback addresses (localhost,
// 127.0.0.0/8, ::1) is used, so no text ever leaves the machine.
struct ModelEndpoint {
    // The usable base URL, or none with `why` saying what is wrong. A bare
    // "127.0.0.1:8080" is read as http.
    static std::optional<QUrl> parse(const QString& text, QString* why = nullptr);
    static bool isLoopbackHost(const QString& host);
};

} // namespace quorvane

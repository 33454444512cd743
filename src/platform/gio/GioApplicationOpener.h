#pragma once

#include "platform/ApplicationOpener.h"

namespace quorvane {

// Finds and starts applications through GIO, the desktop's own registry of
// installed applications (their .desktop files and the MIME associations
// the user chose). A file goes to the application as a GFile list, so no
// command line is ever put together from its name.
class GioApplicationOpener : public ApplicationOpener {
public:
    QList<ApplicationChoice> applicationsFor(const QString& path) override;
    bool openWith(const QString& applicationId, const QString& path, QString* error = nullptr) override;
    bool openWithDefault(const QString& path, QString* error = nullptr) override;
};

} // namespace quorvane

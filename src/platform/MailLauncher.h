#pragma once

#include <QUrl>

#include <functional>

namespace quorvane {

// Opens a prepared e-mail in the user's mail program.
class MailLauncher {
public:
    virtual ~MailLauncher() = default;
    // Hands `mailto` to the mail program; `done` runs later on the calling
    // thread with whether a mail program took it.
    virtual void openDraft(const QUrl& mailto, std::function<void(bool opened)> done) = 0;
};

} // namespace quorvane

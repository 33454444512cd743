#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvane {

// A new e-mail for the user to finish in their own mail program.
struct MailDraft {
    QString body;
    QStringList attachments; // absolute file paths
    bool operator==(const MailDraft&) const = default;
};

// Opens a draft in the user's mail program. Main thread.
class MailComposer {
public:
    virtual ~MailComposer() = default;

    // Starts the hand-over and returns at once. `done` runs later on the
    // main thread with false and a reason when the draft could not be
    // opened; a mail program that stays open keeps `done` waiting, and it
    // may then never run.
    virtual void compose(const MailDraft& draft, std::function<void(bool ok, const QString& error)> done) = 0;
};

} // namespace quorvane

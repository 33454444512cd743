#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace quorvane {

// A new e-mail for the user to finish in their own mail program: an
// addressee, subject and text as one mailto: address, or a text and files
// to attach, or both.
struct MailDraft {
    QUrl mailto;             // empty: the user picks the addressee
    QString body;
    QStringList attachments; // absolute file paths
    bool operator==(const MailDraft&) const = default;
};

// Opens a draft in the user's mail program. Main thread.
class MailComposer {
public:
    virtual ~MailComposer() = default;

    // Starts the hand-over and returns at once. `done` runs once, later, on
    // the main thread: true when the mail program took the draft, or is
    // still busy taking it after a while (a mail program started in the
    // foreground that stays open); false, with a reason, when the draft
    // could not be opened.
    virtual void compose(const MailDraft& draft, std::function<void(bool ok, const QString& error)> done) = 0;
};

} // namespace quorvane

#pragma once

#include "platform/MailComposer.h"

#include <QObject>

namespace quorvane {

// Opens the draft through xdg-email, which hands it to the mail program
// the user chose. The text, the files and the mailto: address travel as
// separate arguments of the program (--body, --attach, the address last),
// never through a shell; its exit status says whether the hand-over
// worked. A program still running after `patienceMs` has started a mail
// program in the foreground: that counts as opened.
//
// The program is waited for on a thread of its own and is not stopped when
// Quorvane quits: a mail program started in the foreground belongs to the
// user.
class XdgEmailComposer : public QObject, public MailComposer {
    Q_OBJECT
public:
    // `program`: the command to run, looked up in PATH when it has no slash.
    explicit XdgEmailComposer(QString program = QStringLiteral("xdg-email"), int patienceMs = 10000,
                              QObject* parent = nullptr);

    void compose(const MailDraft& draft, std::function<void(bool ok, const QString& error)> done) override;

    // The arguments after the program's name.
    static QStringList arguments(const MailDraft& draft);
    // Plain words for an exit status of xdg-email.
    static QString exitReason(int exitCode);

private:
    QString m_program;
    int m_patienceMs;
};

} // namespace quorvane

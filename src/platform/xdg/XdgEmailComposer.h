#pragma once

#include "platform/MailComposer.h"

#include <QObject>

#include <optional>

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
//
// A text too long for one argument of a program (the kernel takes 128 KiB,
// and xdg-email percent-encodes the body, up to three times its size) goes
// as an attached file instead: "Text.txt" in a private folder of its own
// under the long-text folder, which the next start empties.
class XdgEmailComposer : public QObject, public MailComposer {
    Q_OBJECT
public:
    // `program`: the command to run, looked up in PATH when it has no slash.
    explicit XdgEmailComposer(QString program = QStringLiteral("xdg-email"), int patienceMs = 10000,
                              QObject* parent = nullptr);

    void compose(const MailDraft& draft, std::function<void(bool ok, const QString& error)> done) override;

    // Where long texts are written to be attached; what an earlier run
    // left there is removed. Without one, a long text cannot be sent.
    void setLongTextFolder(const QString& folder);
    // The longest body, in UTF-8 bytes, sent as the draft's text.
    static constexpr qsizetype maxBodyBytes = 32 * 1024;

    // The arguments after the program's name.
    static QStringList arguments(const MailDraft& draft);
    // Plain words for an exit status of xdg-email.
    static QString exitReason(int exitCode);

private:
    // The draft as it is handed over: a long body moved to a file.
    std::optional<MailDraft> handedOver(const MailDraft& draft, QString* error) const;

    QString m_program;
    QString m_longTextFolder;
    int m_patienceMs;
};

} // namespace quorvane

#pragma once

#include "platform/MailLauncher.h"

#include <QString>

namespace quorvane {

// The desktop's own way to compose a mail: `xdg-email <mailto URL>`, the
// URL as one argument (never through a shell). It counts as opened when the
// tool ends with status 0, or is still busy handing over after a while (a
// mail program that it starts in the foreground); a tool that is missing,
// cannot start or ends with another status did not open a draft.
class XdgMailLauncher : public MailLauncher {
public:
    explicit XdgMailLauncher(QString program = QStringLiteral("xdg-email"), int patienceMs = 10000);
    void openDraft(const QUrl& mailto, std::function<void(bool opened)> done) override;

private:
    QString m_program;
    int m_patienceMs;
};

} // namespace quorvane

#pragma once

#include "platform/MailLauncher.h"

#include <QList>
#include <QTimer>

namespace quorvane {

// Records the drafts asked for and answers as the test says.
class FakeMailLauncher : public MailLauncher {
public:
    bool opens = true;
    QList<QUrl> drafts;

    void openDraft(const QUrl& mailto, std::function<void(bool opened)> done) override
    {
        drafts.append(mailto);
        const bool result = opens;
        QTimer::singleShot(0, [done, result] { done(result); });
    }
};

} // namespace quorvane

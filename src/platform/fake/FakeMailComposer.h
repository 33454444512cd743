#pragma once

#include "platform/MailComposer.h"

#include <QList>
#include <QObject>

namespace quorvane {

// Records the drafts; answers success, or the failure the test set, on the
// next turn of the event loop as the real composer would.
class FakeMailComposer : public QObject, public MailComposer {
    Q_OBJECT
public:
    void compose(const MailDraft& draft, std::function<void(bool ok, const QString& error)> done) override
    {
        m_drafts.append(draft);
        const QString failure = m_failure;
        QMetaObject::invokeMethod(
            this, [done = std::move(done), failure] { if (done) done(failure.isEmpty(), failure); },
            Qt::QueuedConnection);
    }

    // An empty text: success.
    void setFailure(const QString& failure) { m_failure = failure; }
    const QList<MailDraft>& drafts() const { return m_drafts; }

private:
    QList<MailDraft> m_drafts;
    QString m_failure;
};

} // namespace quorvane

#pragma once

#include "platform/http/BoundedReply.h"
#include "report/core/ReportPayload.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

namespace quorvane {

// Posts one report as JSON and tells whether the service took it: only an
// HTTP status from 200 to 299 counts. There is no retry; the form sends
// again when the user asks. A redirect is not followed (the report goes to
// the configured address or nowhere), so it counts as not delivered.
//
// The service acknowledges with a few bytes: an answer larger than a small
// cap, or one still coming at the deadline, is given up unread and counts
// as not delivered.
class ReportSender : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTransferTimeoutMs = 15000;
    // The whole exchange, however the service trickles: the largest report
    // (five screenshots at their cap and the log tail, about 4 MB) goes
    // through a 1 Mbit/s uplink in about 35 s.
    static constexpr int defaultDeadlineMs = 60000;
    // The acknowledgement is a short JSON object or an error page; nothing
    // the service has to say about a report needs more.
    static constexpr qint64 maxAnswerBytes = 64 * 1024;

    explicit ReportSender(QObject* parent = nullptr);
    ~ReportSender() override;

    // A transfer that makes no progress for this long is abandoned.
    void setTransferTimeout(int ms) { m_timeoutMs = ms; }
    // The exchange is abandoned this long after it started, progress or not.
    void setDeadline(int ms) { m_deadlineMs = ms; }

    // Starts the exchange and returns at once; finished() follows, also
    // when there is no endpoint to send to. One send at a time.
    void send(const ReportPayload& payload, const std::optional<QUrl>& endpoint);
    bool isSending() const { return !m_reply.isNull(); }

Q_SIGNALS:
    void finished(bool delivered);

private:
    void onAnswer(const BoundedReply::Result& result);
    void failed(const QString& error);

    QNetworkAccessManager* m_network;
    QPointer<BoundedReply> m_reply;
    int m_timeoutMs = defaultTransferTimeoutMs;
    int m_deadlineMs = defaultDeadlineMs;
};

} // namespace quorvane

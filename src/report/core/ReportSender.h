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
// The answer's body means nothing to the report: the exchange ends when the
// status arrives, and not a byte of the body is read, however much the
// service sends.
class ReportSender : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTransferTimeoutMs = 15000;
    // The whole exchange, however the service trickles: the largest report
    // (five screenshots at their cap and the log tail, about 4 MB) goes
    // through a 1 Mbit/s uplink in about 35 s.
    static constexpr int defaultDeadlineMs = 60000;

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

#pragma once

#include "report/core/ReportPayload.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvane {

// Posts one report as JSON and tells whether the service took it: only an
// HTTP status from 200 to 299 counts. There is no retry; the form sends
// again when the user asks. A redirect is not followed (the report goes to
// the configured address or nowhere), so it counts as not delivered.
class ReportSender : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTransferTimeoutMs = 15000;

    explicit ReportSender(QObject* parent = nullptr);
    ~ReportSender() override;

    // A transfer that makes no progress for this long is abandoned.
    void setTransferTimeout(int ms) { m_timeoutMs = ms; }

    // Starts the exchange and returns at once; finished() follows, also
    // when there is no endpoint to send to. One send at a time.
    void send(const ReportPayload& payload, const std::optional<QUrl>& endpoint);
    bool isSending() const { return !m_reply.isNull(); }

Q_SIGNALS:
    void finished(bool delivered);

private:
    void onReplyFinished(QNetworkReply* reply);
    void failed(const QString& error);

    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    int m_timeoutMs = defaultTransferTimeoutMs;
};

} // namespace quorvane

/*
 * Posts one payload and turns whatever comes back into a finished() signal. send() starts a
 * bounded read and keeps it in m_reply; its callback leads to onAnswer(), which passes timeouts,
 * oversized answers and missing ones to failed() and judges the rest by status. Each outcome is
 * logged before the signal goes out.
 */
#include "report/core/ReportSender.h"

#include "store/DiagnosticLogger.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace quorvane {

ReportSender::ReportSender(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
}

ReportSender::~ReportSender()
{
    if (m_reply)
        m_reply->cancel();
}

void ReportSender::send(const ReportPayload& payload, const std::optional<QUrl>& endpoint)
{
    if (!endpoint) {
        // Told on the next turn of the loop, as a network answer would be.
        QMetaObject::invokeMethod(this, [this] { failed(QStringLiteral("No acceptable report address is configured")); },
                                  Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(*endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(m_timeoutMs);
    // With manual redirects a 302 arrives as the answer itself and fails the 200 to 299 test in
    // onAnswer().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Should the callback run after this object is gone, the pointer is null by then and the
    // answer is dropped.
    QPointer<ReportSender> self(this);
    m_reply = BoundedReply::read(m_network->post(request, payload.toJson()), {maxAnswerBytes, m_deadlineMs},
                                 [self](const BoundedReply::Result& result) {
                                     if (self)
                                         self->onAnswer(result);
                                 });
}

void ReportSender::onAnswer(const BoundedReply::Result& result)
{
    // Cleared first, so that isSending() is false and a new send() can start from a slot on
    // finished().
    m_reply = nullptr;
    // The outcome is checked before the status, since an exchange given up midway may already
    // carry a 200.
    if (result.outcome == BoundedReply::Outcome::timedOut) {
        failed(QStringLiteral("The report service did not answer in time"));
        return;
    }
    if (result.outcome == BoundedReply::Outcome::tooLarge) {
        // Not the service's acknowledgement: whatever its status said, the
        // report is not known to have arrived.
        failed(QStringLiteral("The report service's answer was too large"));
        return;
    }
    if (result.status == 0) {
        // No HTTP answer at all: refused, unreachable, timed out, cut off.
        failed(result.error);
        return;
    }
    const int code = result.status;
    const bool delivered = code >= 200 && code <= 299;
    DiagnosticLogger::shared().log(QStringLiteral("BUG_REPORT_SENT"),
                                   {{QStringLiteral("ok"), delivered ? QStringLiteral("true") : QStringLiteral("false")},
                                    {QStringLiteral("status"), QString::number(code)}});
    Q_EMIT finished(delivered);
}

void ReportSender::failed(const QString& error)
{
    DiagnosticLogger::shared().log(QStringLiteral("BUG_REPORT_SEND_FAILED"), {{QStringLiteral("error"), error.left(80)}});
    Q_EMIT finished(false);
}

} // namespace quorvane

#include "report/core/ReportSender.h"

#include "store/DiagnosticLogger.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvane {

ReportSender::ReportSender(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
}

ReportSender::~ReportSender()
{
    if (m_reply)
        m_reply->abort();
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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network->post(request, payload.toJson());
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
}

void ReportSender::onReplyFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // No HTTP answer at all: refused, unreachable, timed out, cut off.
        failed(reply->errorString());
        return;
    }
    const int code = status.toInt();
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

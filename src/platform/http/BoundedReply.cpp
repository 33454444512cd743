#include "platform/http/BoundedReply.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvane {

BoundedReply* BoundedReply::read(QNetworkReply* reply, const Limits& limits, std::function<void(const Result&)> done)
{
    return new BoundedReply(reply, limits, std::move(done));
}

BoundedReply::BoundedReply(QNetworkReply* reply, const Limits& limits, std::function<void(const Result&)> done)
    : QObject(reply), m_reply(reply), m_limits(limits), m_done(std::move(done))
{
    limitReadBuffer();
    // Qt hands the size to its network thread only once the request has
    // started there, and a reply with a body to send (a POST) starts on the
    // next turn of the loop, queued before this call: the size set above
    // would be lost, and then nothing holds the network thread back. Set
    // again after the start, it applies before any answer can be read.
    QMetaObject::invokeMethod(this, &BoundedReply::limitReadBuffer, Qt::QueuedConnection);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &BoundedReply::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &BoundedReply::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &BoundedReply::onFinished);
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] { settle(Outcome::timedOut); });
    m_deadline.start(qMax(1, m_limits.deadlineMs));
    // A reply that failed at once (a malformed address) has already finished.
    if (m_reply->isFinished())
        QMetaObject::invokeMethod(this, &BoundedReply::onFinished, Qt::QueuedConnection);
}

void BoundedReply::cancel()
{
    if (m_settled)
        return;
    m_settled = true;
    m_deadline.stop();
    m_done = nullptr;
    release();
}

int BoundedReply::status() const
{
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

void BoundedReply::limitReadBuffer()
{
    if (!m_settled)
        m_reply->setReadBufferSize(readBufferBytes);
}

void BoundedReply::onMetaData()
{
    if (m_settled)
        return;
    bool known = false;
    const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && declared > m_limits.maxBodyBytes)
        settle(Outcome::tooLarge);
}

void BoundedReply::onReadyRead()
{
    if (m_settled)
        return;
    while (!m_settled && m_reply->bytesAvailable() > 0) {
        // One byte past the cap is enough to know it was passed.
        const qint64 room = m_limits.maxBodyBytes - m_body.size() + 1;
        const QByteArray chunk = m_reply->read(qMin(readBufferBytes, room));
        if (chunk.isEmpty())
            break;
        m_body += chunk;
        if (m_body.size() > m_limits.maxBodyBytes)
            settle(Outcome::tooLarge);
    }
}

void BoundedReply::onFinished()
{
    if (m_settled)
        return;
    onReadyRead();
    if (m_settled)
        return;
    // An HTTP error status is an answer; only failures below HTTP (refused,
    // reset, no route, Qt's own transfer time-out) have no status.
    if (status() == 0 && m_reply->error() != QNetworkReply::NoError)
        settle(Outcome::failed, m_reply->errorString());
    else
        settle(Outcome::answered);
}

void BoundedReply::settle(Outcome outcome, QString error)
{
    if (m_settled)
        return;
    m_settled = true;
    m_deadline.stop();
    Result result;
    result.outcome = outcome;
    result.status = status();
    if (outcome == Outcome::answered)
        result.body = std::move(m_body);
    result.error = std::move(error);
    m_body.clear();
    auto done = std::move(m_done);
    m_done = nullptr;
    release();
    if (done)
        done(result);
}

void BoundedReply::release()
{
    // Deleting the reply deletes this object with it, on a later turn.
    QObject::disconnect(m_reply, nullptr, this, nullptr);
    m_reply->abort();
    m_reply->deleteLater();
}

} // namespace quorvane

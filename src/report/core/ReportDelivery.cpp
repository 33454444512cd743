/*
 * Sends one report in three steps: start() copies the request and encodes its images on a worker
 * thread, encoded() then builds the payload back on this object's thread, and the sender posts it.
 * m_running spans all of them, so a second start() in between returns at once, and finished() is
 * emitted when the sender has its result.
 */
#include "report/core/ReportDelivery.h"

#include "report/core/LogTail.h"
#include "store/DiagnosticLogger.h"

#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

namespace {

constexpr int kMaxImages = 5;

} // namespace

ReportDelivery::ReportDelivery(FactsSource facts, QObject* parent)
    : QObject(parent), m_facts(std::move(facts))
{
    connect(&m_encoding, &QFutureWatcher<QList<std::optional<QString>>>::finished, this,
            [this] { encoded(m_encoding.result()); });
    connect(&m_sender, &ReportSender::finished, this, [this](bool delivered) {
        // Cleared before the signal, so that a slot on finished() can start the next send.
        m_running = false;
        Q_EMIT finished(delivered);
    });
}

ReportDelivery::~ReportDelivery()
{
    m_encoding.waitForFinished();
}

void ReportDelivery::start(const Request& request)
{
    if (m_running)
        return;
    m_running = true;
    m_request = request;
    const QList<QImage> images = request.images.mid(0, kMaxImages);
    // A copy, so that the worker reads no members; a cap set later applies to the next send.
    const qsizetype cap = m_imageCap;
    m_encoding.setFuture(QtConcurrent::run([images, cap] {
        QList<std::optional<QString>> texts;
        for (const QImage& image : images)
            texts.append(ScreenshotEncoder::encode(image, cap));
        return texts;
    }));
}

void ReportDelivery::encoded(const QList<std::optional<QString>>& texts)
{
    ReportPayload payload;
    for (const std::optional<QString>& text : texts)
        if (text)
            payload.images.append(*text);
    const qsizetype dropped = texts.size() - payload.images.size();
    if (dropped > 0)
        DiagnosticLogger::shared().log(QStringLiteral("BUG_REPORT_ATTACHMENT_DROPPED"),
                                       {{QStringLiteral("dropped"), QString::number(dropped)}});
    // Without a source the facts are empty and have no endpoint, which the sender reports as a
    // failure.
    const Facts facts = m_facts ? m_facts() : Facts();
    payload.description = m_request.description;
    payload.email = m_request.email;
    payload.appVersion = facts.appVersion;
    payload.macosVersion = facts.operatingSystem;
    payload.hardware = facts.hardware;
    payload.log = m_request.includeLog ? LogTail::read(facts.logPath) : QString();
    payload.state = facts.state;
    // Lets go of the images and texts before the post; includeLog has been read by now.
    m_request = {};
    m_sender.send(payload, facts.endpoint);
}

} // namespace quorvane

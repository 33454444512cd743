// A report's way out: the JSON body with every key, the screenshot ladder
// under its cap, and the send against a loopback service that answers with
// a chosen status, does not answer at all, or is not there.
#include "EndlessHttpServer.h"
#include "TestEnvironment.h"
#include "report/core/LogTail.h"
#include "report/core/ReportDelivery.h"
#include "report/core/ReportEndpoint.h"
#include "report/core/ReportPayload.h"
#include "report/core/ReportSender.h"
#include "report/core/ScreenshotEncoder.h"
#include "store/DiagnosticLogger.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::test::EndlessHttpServer;

namespace {

// A one-request-at-a-time HTTP service on 127.0.0.1 that keeps the body it
// was sent and answers with `status`, or never answers when `silent`.
class LoopbackService : public QObject {
public:
    int status = 200;
    bool silent = false;
    QByteArray body;
    QByteArray head;
    int requests = 0;

    LoopbackService()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto* buffer = new QByteArray;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray header = buffer->left(end);
                    qsizetype length = 0;
                    for (const QByteArray& line : header.split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    if (buffer->size() < end + 4 + length)
                        return;
                    head = header;
                    body = buffer->mid(end + 4, length);
                    ++requests;
                    buffer->clear();
                    if (silent)
                        return;
                    socket->write("HTTP/1.1 " + QByteArray::number(status)
                                  + " Answer\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    socket->deleteLater();
                });
            }
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/api/bug-report").arg(m_server.serverPort()));
    }
    void stop() { m_server.close(); }

private:
    QTcpServer m_server;
};

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | rng->generate();
    }
    return image;
}

QSize decodedSize(const QString& base64)
{
    QImage image;
    image.loadFromData(QByteArray::fromBase64(base64.toLatin1()), "JPEG");
    return image.size();
}

TEST(ReportPayload, CarriesEveryKeyEvenWhenEmptyAndTheTextsAsTyped)
{
    ReportPayload payload;
    payload.description = QStringLiteral("  it \"broke\"\n");
    const QJsonObject empty = QJsonDocument::fromJson(payload.toJson()).object();
    EXPECT_EQ(empty.keys(), (QStringList{"appVersion", "description", "email", "hardware", "images", "log",
                                         "macosVersion", "state"}));
    EXPECT_EQ(empty.value("description").toString(), payload.description);
    EXPECT_TRUE(empty.value("images").isArray());
    EXPECT_FALSE(payload.toJson().contains('\n')) << "compact";
}

struct StatusCase {
    int status;
    bool delivered;
};

class SendStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(SendStatus, OnlyTwoHundredsCountAsDelivered)
{
    LoopbackService service;
    service.status = GetParam().status;
    ReportSender sender;
    QSignalSpy finished(&sender, &ReportSender::finished);
    ReportPayload payload;
    payload.description = QStringLiteral("x");
    sender.send(payload, service.url());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.at(0).at(0).toBool(), GetParam().delivered);
    EXPECT_EQ(service.requests, 1);
    EXPECT_TRUE(service.head.startsWith("POST /api/bug-report "));
    EXPECT_TRUE(service.head.toLower().contains("content-type: application/json"));
    EXPECT_TRUE(test::loggedText().contains(
        QStringLiteral("BUG_REPORT_SENT | ok=%1 status=%2")
            .arg(GetParam().delivered ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(GetParam().status)));
}

INSTANTIATE_TEST_SUITE_P(All, SendStatus,
                         ::testing::Values(StatusCase{200, true}, StatusCase{204, true}, StatusCase{299, true},
                                           StatusCase{301, false}, StatusCase{404, false}, StatusCase{500, false}),
                         [](const ::testing::TestParamInfo<StatusCase>& info) {
                             return "status" + std::to_string(info.param.status);
                         });

TEST(ReportSender, AServiceThatNeverAnswersTimesOutAsNotDelivered)
{
    LoopbackService service;
    service.silent = true;
    ReportSender sender;
    sender.setTransferTimeout(300);
    QSignalSpy finished(&sender, &ReportSender::finished);
    sender.send(ReportPayload(), service.url());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("BUG_REPORT_SEND_FAILED | error=")));
}

// A "200 OK" whose body never ends, or trickles, is not the service's
// acknowledgement: the report is not called sent, and the answer is given
// up after a small cap (shown by what the service could push in), or at
// the deadline of the whole exchange.
TEST(ReportSender, AnAnswerWithoutEndIsGivenUpAndNotCalledDelivered)
{
    struct Case {
        EndlessHttpServer::Kind kind;
        int deadlineMs;
        const char* logged;
    };
    const Case cases[] = {
        {EndlessHttpServer::Kind::chunked, ReportSender::defaultDeadlineMs, "The report service's answer was too large"},
        {EndlessHttpServer::Kind::hugeLength, ReportSender::defaultDeadlineMs, "The report service's answer was too large"},
        {EndlessHttpServer::Kind::oneByteThenSilence, 300, "The report service did not answer in time"},
    };
    for (const Case& c : cases) {
        EndlessHttpServer service(c.kind);
        ReportSender sender;
        sender.setDeadline(c.deadlineMs);
        QSignalSpy finished(&sender, &ReportSender::finished);
        sender.send(ReportPayload(), service.url(QStringLiteral("/api/bug-report")));
        ASSERT_TRUE(finished.wait(120000)) << c.logged;
        EXPECT_FALSE(finished.at(0).at(0).toBool()) << c.logged;
        // A busy machine may reach the short deadline before the service
        // has read the request.
        if (c.kind != EndlessHttpServer::Kind::oneByteThenSilence)
            EXPECT_EQ(service.requests, 1) << c.logged;
        EXPECT_LT(service.sent, ReportSender::maxAnswerBytes + 32 * 1024 * 1024) << c.logged << " " << int(c.kind);
        EXPECT_TRUE(test::loggedText().contains(QStringLiteral("BUG_REPORT_SEND_FAILED | error=") + QString::fromUtf8(c.logged)))
            << c.logged;
    }
}

TEST(ReportSender, NoServiceAndNoAddressAreNotDelivered)
{
    LoopbackService service;
    const QUrl url = service.url();
    service.stop();
    ReportSender sender;
    QSignalSpy finished(&sender, &ReportSender::finished);
    sender.send(ReportPayload(), url);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    sender.send(ReportPayload(), std::nullopt);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(finished.at(1).at(0).toBool());
}

TEST(ReportEndpoint, OnlyEncryptedOrLoopbackAddressesAreUsed)
{
    const QList<std::pair<const char*, bool>> cases{
        {"https://reports.example.org/api/bug-report", true},
        {"http://127.0.0.1:8080/api/bug-report", true},
        {"http://localhost/api/bug-report", true},
        {"http://[::1]:9000/api/bug-report", true},
        {"http://reports.example.org/api/bug-report", false},
        {"http://127.0.0.1.example.org/api/bug-report", false},
        {"https://user:secret@reports.example.org/", false},
        {"ftp://127.0.0.1/x", false},
        {"not a url", false},
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(ReportEndpoint::accepted(QString::fromLatin1(text)).has_value(), ok) << text;
}

TEST(ScreenshotEncoder, TheFirstStepUnderTheCapWinsAndNoImageIsEnlarged)
{
    const QImage small = noise(300, 200);
    const auto first = ScreenshotEncoder::encode(small);
    ASSERT_TRUE(first);
    EXPECT_EQ(decodedSize(*first), QSize(300, 200));
    EXPECT_FALSE(first->contains('\n'));

    // A large noisy picture: the step sizes decide which one fits.
    const QImage big = noise(2400, 1200);
    const QString atBest = *ScreenshotEncoder::jpegBase64(big, 1600, 80);
    const QString lower = *ScreenshotEncoder::jpegBase64(big, 1600, 50);
    const QString smallest = *ScreenshotEncoder::jpegBase64(big, 1000, 50);
    ASSERT_GT(atBest.size(), lower.size());
    ASSERT_GT(lower.size(), smallest.size());
    EXPECT_EQ(decodedSize(atBest), QSize(1600, 800));
    EXPECT_EQ(decodedSize(smallest), QSize(1000, 500));

    // A cap of exactly a step's length lets that step through; one less moves on.
    EXPECT_EQ(ScreenshotEncoder::encode(big, atBest.size()), atBest);
    EXPECT_EQ(ScreenshotEncoder::encode(big, atBest.size() - 1), lower);
    EXPECT_EQ(ScreenshotEncoder::encode(big, lower.size() - 1), smallest);
    EXPECT_FALSE(ScreenshotEncoder::encode(big, smallest.size() - 1));
}

TEST(ScreenshotEncoder, AThinPictureKeepsAtLeastOnePixelAndNothingComesOfAnEmptyOne)
{
    const auto thin = ScreenshotEncoder::jpegBase64(noise(3000, 1), 1600, 80);
    ASSERT_TRUE(thin);
    EXPECT_EQ(decodedSize(*thin), QSize(1600, 1));
    EXPECT_FALSE(ScreenshotEncoder::jpegBase64(QImage(), 1600, 80));
}

TEST(LogTail, KeepsTheLastBytesAndTurnsACutCharacterIntoReplacements)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quorvane.log"));
    EXPECT_EQ(LogTail::read(path), QString()) << "missing";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc\xC3\xA9xyz"); // "é" is two bytes
    file.close();
    EXPECT_EQ(LogTail::read(path, 100), QString::fromUtf8("abc\xC3\xA9xyz"));
    EXPECT_EQ(LogTail::read(path, 4), QStringLiteral("\uFFFDxyz"));
}

// One press of Send: screenshots that no step brings under the cap are
// left out and counted, and the rest of the report still goes.
TEST(ReportDelivery, SendsTheReportWithTheScreenshotsThatFitAndCountsTheOthers)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("quorvane.log"));
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("APP_START\n");
    log.close();

    LoopbackService service;
    ReportDelivery delivery([&] {
        ReportDelivery::Facts facts;
        facts.appVersion = QStringLiteral("1.2 (3)");
        facts.operatingSystem = QStringLiteral("Debian 12, kernel 6.1");
        facts.hardware = QStringLiteral("ThinkPad");
        facts.logPath = logPath;
        facts.state = QStringLiteral("Path: ~/bin/quorvane");
        facts.endpoint = service.url();
        return facts;
    });
    // Small pictures fit; the noisy one fits no step.
    delivery.setImageCap(40000);
    QSignalSpy finished(&delivery, &ReportDelivery::finished);
    ReportDelivery::Request request;
    request.description = QStringLiteral("It broke");
    request.email = QStringLiteral("me@example.org");
    request.images = {noise(40, 30), noise(2000, 1500), noise(60, 40)};
    delivery.start(request);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());

    const QJsonObject sent = QJsonDocument::fromJson(service.body).object();
    EXPECT_EQ(sent.value("description").toString(), QStringLiteral("It broke"));
    EXPECT_EQ(sent.value("email").toString(), QStringLiteral("me@example.org"));
    EXPECT_EQ(sent.value("appVersion").toString(), QStringLiteral("1.2 (3)"));
    EXPECT_EQ(sent.value("macosVersion").toString(), QStringLiteral("Debian 12, kernel 6.1"));
    EXPECT_EQ(sent.value("hardware").toString(), QStringLiteral("ThinkPad"));
    EXPECT_EQ(sent.value("state").toString(), QStringLiteral("Path: ~/bin/quorvane"));
    EXPECT_TRUE(sent.value("log").toString().startsWith(QStringLiteral("APP_START")));
    const QJsonArray images = sent.value("images").toArray();
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(decodedSize(images.at(0).toString()), QSize(40, 30));
    EXPECT_EQ(decodedSize(images.at(1).toString()), QSize(60, 40));
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("BUG_REPORT_ATTACHMENT_DROPPED | dropped=1")));

    // Without the log, the key is still there, empty.
    request.includeLog = false;
    request.images.clear();
    delivery.start(request);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(QJsonDocument::fromJson(service.body).object().value("log").toString(), QString());
}

} // namespace

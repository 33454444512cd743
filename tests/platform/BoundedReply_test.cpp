// One HTTP reply read under bounds the server cannot stretch: a body that
// never ends, or says it is a gigabyte, is given up once past the cap, with
// no more let in than the cap and what the connection holds in flight; a
// server that sends a byte and falls silent meets the whole exchange's
// deadline; an ordinary answer, up to exactly the cap, is read whole.
#include "EndlessHttpServer.h"
#include "StubModelServer.h"
#include "TestEnvironment.h"
#include "platform/http/BoundedReply.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <gtest/gtest.h>

#include <optional>

using namespace quorvane;
using namespace quorvane::test;

namespace {

constexpr qint64 cap = 256 * 1024;
// What the kernel's buffers on both sides of a loopback connection and
// Qt's read buffer may hold beyond what the reader took: far below what an
// unbounded reader lets in before any test's patience runs out.
constexpr qint64 inFlight = 32 * 1024 * 1024;

struct Exchange {
    QNetworkAccessManager network;
    std::optional<BoundedReply::Result> result;

    // A request with a body starts later than one without, and Qt applies
    // a read buffer size only once the request has started: both kinds.
    enum class Method { get, post };

    explicit Exchange(const QUrl& url, int deadlineMs = 600000, Method method = Method::get)
    {
        network.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = method == Method::get ? network.get(request) : network.post(request, QByteArray("{}"));
        BoundedReply::read(reply, {cap, deadlineMs}, [this](const BoundedReply::Result& r) { result = r; });
    }
    bool settled() { return waitUntil([&] { return result.has_value(); }); }
};

TEST(BoundedReply, ABodyPastTheCapIsGivenUpWithLittleLetIn)
{
    for (const auto method : {Exchange::Method::get, Exchange::Method::post})
        for (const auto kind : {EndlessHttpServer::Kind::chunked, EndlessHttpServer::Kind::hugeLength}) {
            const std::string name = std::string(method == Exchange::Method::get ? "GET " : "POST ") +
                                     (kind == EndlessHttpServer::Kind::chunked ? "chunked" : "huge length");
            EndlessHttpServer server(kind);
            Exchange exchange(server.url(), 600000, method);
            ASSERT_TRUE(exchange.settled()) << name;
            EXPECT_EQ(exchange.result->outcome, BoundedReply::Outcome::tooLarge) << name;
            EXPECT_TRUE(exchange.result->body.isEmpty()) << name;
            EXPECT_TRUE(waitUntil([&] { return server.clientWent; })) << name << ": the connection is closed";
            EXPECT_LT(server.sent, cap + inFlight) << name;
        }
}

TEST(BoundedReply, AServerThatFallsSilentMidBodyMeetsTheDeadline)
{
    EndlessHttpServer server(EndlessHttpServer::Kind::oneByteThenSilence);
    Exchange exchange(server.url(), 200);
    ASSERT_TRUE(exchange.settled());
    EXPECT_EQ(exchange.result->outcome, BoundedReply::Outcome::timedOut);
}

TEST(BoundedReply, AnAnswerUpToTheCapIsReadWholeWithItsStatus)
{
    struct Case {
        int status;
        qint64 size;
        BoundedReply::Outcome outcome;
    };
    const Case cases[] = {
        {200, 2, BoundedReply::Outcome::answered},
        {200, cap, BoundedReply::Outcome::answered},
        {404, 100, BoundedReply::Outcome::answered},
        {200, cap + 1, BoundedReply::Outcome::tooLarge},
    };
    for (const Case& c : cases) {
        StubModelServer server;
        ASSERT_TRUE(server.start());
        server.modelsReply = {c.status, QByteArray(c.size, 'x'), false};
        Exchange exchange(QUrl(server.baseUrl() + QStringLiteral("/v1/models")));
        ASSERT_TRUE(exchange.settled());
        EXPECT_EQ(exchange.result->outcome, c.outcome) << c.size;
        if (c.outcome == BoundedReply::Outcome::answered) {
            EXPECT_EQ(exchange.result->status, c.status);
            EXPECT_EQ(exchange.result->body.size(), c.size);
        }
    }
}

TEST(BoundedReply, NoServerIsAFailureWithTheReason)
{
    StubModelServer server;
    ASSERT_TRUE(server.start());
    const QString url = server.baseUrl();
    server.stop();
    Exchange exchange(QUrl(url + QStringLiteral("/v1/models")));
    ASSERT_TRUE(exchange.settled());
    EXPECT_EQ(exchange.result->outcome, BoundedReply::Outcome::failed);
    EXPECT_FALSE(exchange.result->error.isEmpty());
}

} // namespace

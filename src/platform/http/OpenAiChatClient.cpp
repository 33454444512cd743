/*
 * Asks a model server over HTTP for its list of models or for one chat answer. listModels() and
 * complete() build their request on endpoint() and hand the reply to send(), which reads it
 * through a BoundedReply with a size cap and a deadline. send() reports a status, a body, an error
 * text and a time-out flag. The callbacks deal with the time-out themselves and leave the rest to
 * readModelList() or readCompletion(), which work on those values alone and never touch the
 * network.
 */
#include "platform/http/OpenAiChatClient.h"

#include "platform/http/BoundedReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace quorvane {

namespace {

// The server's own words about an error, when its body carries them in
// the API's error object.
QString serverMessage(const QByteArray& body)
{
    // A body that is not JSON gives an empty object here, so an HTML error page ends in the empty
    // string and httpFailure() shows the status alone.
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    const QJsonValue error = root.value(QStringLiteral("error"));
    // Two shapes are understood, {"error": {"message": "..."}} and {"error": "..."}. Both are cut
    // to 200 characters, as the text ends up in an error message.
    if (error.isObject())
        return error.toObject().value(QStringLiteral("message")).toString().left(200);
    if (error.isString())
        return error.toString().left(200);
    return {};
}

// Status 404 with the body {"error": "no such model"} gives "the model server answered HTTP 404:
// no such model".
QString httpFailure(int status, const QByteArray& body)
{
    QString text = QStringLiteral("the model server answered HTTP ") + QString::number(status);
    if (const QString message = serverMessage(body); !message.isEmpty())
        text += QStringLiteral(": ") + message;
    return text;
}

} // namespace

OpenAiChatClient::OpenAiChatClient(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    // Requests go straight to the server, whatever proxy the application has set.
    m_network->setProxy(QNetworkProxy::NoProxy);
    // A redirect is not followed, so the prompt goes to no other address. Its 3xx status reaches
    // the readers below, which report it as a failure.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

OpenAiChatClient::~OpenAiChatClient() = default;

// Puts an API path after the base's own path without doubling slashes or the version. For the path
// "/v1/models", a base path of "/api/v1/" first loses its slash, then its "/v1", and ends as
// "/api/v1/models"; a base path of "/" ends as "/v1/models".
QUrl OpenAiChatClient::endpoint(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    // A base that already ends in /v1 is taken as it is.
    if (basePath.endsWith(QStringLiteral("/v1")))
        basePath.chop(3);
    url.setPath(basePath + path);
    // A null string removes the query altogether, where an empty one would leave a bare question
    // mark.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

ChatModelClient::Cancel OpenAiChatClient::send(
    QNetworkReply* reply, int timeoutMs,
    std::function<void(int, const QByteArray&, const QString&, bool)> finished)
{
    // The caller's time-out is the deadline of the whole exchange, so a
    // server that trickles its answer cannot hold a request open.
    QPointer<BoundedReply> bounded =
        BoundedReply::read(reply, {maxReplyBytes, timeoutMs}, [finished](const BoundedReply::Result& result) {
            switch (result.outcome) {
            // Every HTTP status counts as an answer here, 404 and 503 included; the readers sort
            // them out.
            case BoundedReply::Outcome::answered:
                finished(result.status, result.body, {}, false);
                break;
            // Status 0 goes with an error text, which the readers test before they look at the
            // status.
            case BoundedReply::Outcome::tooLarge:
                finished(0, {}, QStringLiteral("the model server's answer was too large"), false);
                break;
            case BoundedReply::Outcome::timedOut:
                // The error text stays empty because each caller words its own time-out. A
                // callback must therefore test the flag first: the readers would take this for an
                // answer with HTTP status 0.
                finished(0, {}, {}, true);
                break;
            case BoundedReply::Outcome::failed:
                finished(0, {}, result.error, false);
                break;
            }
        });
    // The BoundedReply is deleted along with its reply, perhaps long before the caller cancels.
    // The QPointer is null by then, and cancelling does nothing.
    return [bounded] {
        if (bounded)
            bounded->cancel();
    };
}

ChatModelClient::Cancel OpenAiChatClient::listModels(const QUrl& base, int timeoutMs,
                                                     std::function<void(ModelListing)> done)
{
    QNetworkRequest request(endpoint(base, QStringLiteral("/v1/models")));
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = m_network->get(request);
    return send(reply, timeoutMs, [done](int status, const QByteArray& body, const QString& error, bool timedOut) {
        if (timedOut) {
            done({ModelListing::Outcome::failed, {}, QStringLiteral("the model server did not answer in time")});
            return;
        }
        done(readModelList(status, body, error));
    });
}

ChatModelClient::Cancel OpenAiChatClient::complete(const QUrl& base, const QString& model, const QString& prompt,
                                                   int timeoutMs, std::function<void(ChatCompletion)> done)
{
    QNetworkRequest request(endpoint(base, QStringLiteral("/v1/chat/completions")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), prompt}};
    // Without streaming the whole answer comes as one JSON document, which is the form
    // readCompletion() parses.
    QJsonObject payload{{QStringLiteral("messages"), QJsonArray{message}}, {QStringLiteral("stream"), false}};
    // With no model given the key is left out rather than sent empty, which leaves the choice to
    // the server.
    if (!model.isEmpty())
        payload.insert(QStringLiteral("model"), model);
    QNetworkReply* reply = m_network->post(request, QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return send(reply, timeoutMs, [done](int status, const QByteArray& body, const QString& error, bool timedOut) {
        if (timedOut) {
            ChatCompletion result;
            result.timedOut = true;
            result.error = QStringLiteral("the model did not answer in time");
            done(result);
            return;
        }
        done(readCompletion(status, body, error));
    });
}

ModelListing OpenAiChatClient::readModelList(int status, const QByteArray& body, const QString& transportError)
{
    if (!transportError.isEmpty())
        return {ModelListing::Outcome::failed, {}, transportError};
    // A 503 is kept apart from the other failures, so that a caller can tell a server still
    // loading its model from a broken one.
    if (status == 503)
        return {ModelListing::Outcome::loading, {}, httpFailure(status, body)};
    if (status < 200 || status >= 300)
        return {ModelListing::Outcome::failed, {}, httpFailure(status, body)};
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    const QJsonValue data = doc.object().value(QStringLiteral("data"));
    // Some servers answer with the bare list, others with {"models": [...]}.
    QJsonArray list = data.isArray() ? data.toArray() : doc.isArray() ? doc.array()
                                                                     : doc.object().value(QStringLiteral("models")).toArray();
    // An empty list is a valid answer: {"data": []} gives a listing with no models, while {} is an
    // error because no list is found in it.
    if (parseError.error != QJsonParseError::NoError || (!data.isArray() && !doc.isArray()
                                                         && !doc.object().value(QStringLiteral("models")).isArray()))
        return {ModelListing::Outcome::failed, {}, QStringLiteral("the model server's list of models could not be read")};
    ModelListing listing{ModelListing::Outcome::listed, {}, {}};
    for (const QJsonValue& entry : list) {
        const QJsonObject o = entry.toObject();
        // The first non-empty key wins, in the order id, name, model: {"name": "a", "model": "b"}
        // is listed as "a". An entry with none of them is skipped without failing the listing.
        QString id = o.value(QStringLiteral("id")).toString();
        if (id.isEmpty())
            id = o.value(QStringLiteral("name")).toString();
        if (id.isEmpty())
            id = o.value(QStringLiteral("model")).toString();
        if (!id.isEmpty())
            listing.models.append(id);
    }
    return listing;
}

ChatCompletion OpenAiChatClient::readCompletion(int status, const QByteArray& body, const QString& transportError)
{
    ChatCompletion result;
    if (!transportError.isEmpty()) {
        result.error = transportError;
        return result;
    }
    if (status == 503) {
        result.error = QStringLiteral("the model is still loading");
        return result;
    }
    if (status < 200 || status >= 300) {
        result.error = httpFailure(status, body);
        return result;
    }
    QJsonParseError parseError;
    const QJsonObject root = QJsonDocument::fromJson(body, &parseError).object();
    const QJsonArray choices = root.value(QStringLiteral("choices")).toArray();
    // Only the first choice is used. A key missing along the way gives an undefined value instead
    // of a crash, and the string test below turns it into an error.
    const QJsonValue content = choices.isEmpty()
                                   ? QJsonValue()
                                   : choices.first().toObject().value(QStringLiteral("message")).toObject().value(
                                         QStringLiteral("content"));
    // A null content is refused, but an empty string passes and gives a successful result with
    // empty text.
    if (parseError.error != QJsonParseError::NoError || !content.isString()) {
        result.error = QStringLiteral("the model's answer could not be read");
        return result;
    }
    // Set only here, after all the checks, so each early return above carries an error text
    // instead.
    result.ok = true;
    result.text = content.toString();
    return result;
}

} // namespace quorvane

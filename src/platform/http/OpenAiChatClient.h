#pragma once

#include "platform/ChatModelClient.h"

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvane {

// The chat client over HTTP with QNetworkAccessManager. Requests go
// straight to the server, never through a proxy, and redirects are not
// followed: a local server cannot send the text elsewhere. Replies larger
// than a few megabytes are cut off and count as failures, and the caller's
// time-out bounds the whole exchange (BoundedReply).
class OpenAiChatClient : public QObject, public ChatModelClient {
    Q_OBJECT
public:
    explicit OpenAiChatClient(QObject* parent = nullptr);
    ~OpenAiChatClient() override;

    Cancel listModels(const QUrl& base, int timeoutMs, std::function<void(ModelListing)> done) override;
    Cancel complete(const QUrl& base, const QString& model, const QString& prompt, int timeoutMs,
                    std::function<void(ChatCompletion)> done) override;

    // The answer to the longest prompt the program sends (10,000
    // characters) is a few tens of kilobytes, and a long list of models
    // little more; past this the server is not answering what was asked.
    static constexpr qint64 maxReplyBytes = 8 * 1024 * 1024;

    // The reading of the two answers, apart from the transport.
    static ModelListing readModelList(int httpStatus, const QByteArray& body, const QString& transportError);
    static ChatCompletion readCompletion(int httpStatus, const QByteArray& body, const QString& transportError);

private:
    // Sends the request; `finished` gets the status, body and transport
    // error (empty when none), or is told of a time-out.
    Cancel send(QNetworkReply* reply, int timeoutMs,
                std::function<void(int status, const QByteArray& body, const QString& error, bool timedOut)> finished);
    static QUrl endpoint(const QUrl& base, const QString& path);

    QNetworkAccessManager* m_network;
};

} // namespace quorvane

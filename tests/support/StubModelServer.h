/*
 * Answers HTTP requests over a loopback socket so that client code can be tested without a real
 * model. The path is start(), then baseUrl() for the client, then serve() for each connection,
 * which collects bytes until a request is whole, records it, picks a reply and closes. All of this
 * happens in Qt signal handlers, so the event loop must run while the client waits. Replies are
 * picked when a request has fully arrived, so a test sets them before that.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <deque>
#include <functional>

namespace quorvane::test {

// A model server on 127.0.0.1 for tests: the OpenAI-compatible routes
// answered from canned replies. Each reply is a status and a body, or a
// stall (the request is read and never answered). Requests are recorded.
class StubModelServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        // Wins over the other two fields: serve() then sends neither status nor body.
        bool stall = false;
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };

    StubModelServer()
    {
        // One signal may stand for several waiting connections, so the handler takes them until
        // none is left.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    // Port 0 lets the system pick a free port, so baseUrl() names a usable address only after this
    // has returned true.
    bool start() { return m_server.listen(QHostAddress::LocalHost, 0); }
    // Closing the server only ends listening, so the accepted sockets are aborted one by one,
    // which also ends stalled requests. Sockets already deleted after their disconnect read as
    // null in m_open.
    void stop()
    {
        m_server.close();
        for (const QPointer<QTcpSocket>& s : m_open)
            if (s)
                s->abort();
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort()); }

    static Reply json(const QJsonObject& o, int status = 200) { return {status, QJsonDocument(o).toJson(QJsonDocument::Compact), false}; }
    static Reply models(const QStringList& ids)
    {
        QJsonArray data;
        for (const QString& id : ids)
            data.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("object"), QStringLiteral("model")}});
        return json({{QStringLiteral("object"), QStringLiteral("list")}, {QStringLiteral("data"), data}});
    }
    // The text ends up at choices[0].message.content, the only part of the answer that is filled
    // in.
    static Reply chat(const QString& text)
    {
        QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), text}};
        return json({{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}});
    }
    static Reply stalled() { return {200, {}, true}; }

    // What GET /v1/models answers (every time).
    Reply modelsReply = models({QStringLiteral("test-model")});
    // What the next chat calls answer, in order; when empty, `chatAnswer`.
    std::deque<Reply> chatReplies;
    // Gets the parsed request body; a body that is not a JSON object arrives here as an empty
    // object.
    std::function<Reply(const QJsonObject& request)> chatAnswer = [](const QJsonObject&) { return chat(QStringLiteral("ok")); };

    // In the order they became complete, including stalled ones and those answered with 404.
    QList<Request> requests;
    // The prompt of the n-th chat call.
    QString prompt(int n) const
    {
        // Counts chat calls only, from zero: after one models request and two chat calls,
        // prompt(1) reads the third entry. The text is that of the first message, and an n past
        // the last call gives an empty string.
        int k = 0;
        for (const Request& r : requests) {
            if (r.path != "/v1/chat/completions")
                continue;
            if (k++ == n) {
                const QJsonObject o = QJsonDocument::fromJson(r.body).object();
                return o.value(QStringLiteral("messages")).toArray().first().toObject().value(QStringLiteral("content")).toString();
            }
        }
        return {};
    }
    int chatCalls() const
    {
        int n = 0;
        for (const Request& r : requests)
            n += r.path == "/v1/chat/completions";
        return n;
    }

private:
    void serve(QTcpSocket* socket)
    {
        m_open.append(socket);
        // A request may arrive in several pieces, so the bytes are kept across readyRead signals,
        // one buffer for each socket.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QByteArray head = buffer->left(headerEnd);
            // Stays 0 without a Content-Length header, so a plain GET is complete once its headers
            // are.
            qsizetype length = 0;
            for (const QByteArray& line : head.split('\n')) {
                // 15 is the length of "content-length:"; trimming drops the space and the '\r'
                // that splitting at '\n' leaves, so "Content-Length: 42\r" gives 42.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // The 4 is the blank line's "\r\n\r\n": headers ending at 100 with a length of 42 need
            // 146 bytes.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            const QList<QByteArray> first = head.split('\n').first().trimmed().split(' ');
            Request request{first.value(0), first.value(1), buffer->mid(headerEnd + 4, length)};
            // Emptied so that a later readyRead on this socket does not find the same request
            // again.
            buffer->clear();
            requests.append(request);
            Reply reply;
            // The models route matches by prefix, so a query string may follow; the chat route
            // must match exactly.
            if (request.path.startsWith("/v1/models")) {
                reply = modelsReply;
            } else if (request.path == "/v1/chat/completions") {
                if (!chatReplies.empty()) {
                    reply = chatReplies.front();
                    chatReplies.pop_front();
                } else {
                    reply = chatAnswer(QJsonDocument::fromJson(request.body).object());
                }
            } else {
                reply = {404, "{\"error\":{\"message\":\"not found\"}}", false};
            }
            // The request is already recorded, and the socket stays open until the client gives up
            // or stop() aborts it.
            if (reply.stall)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Stub\r\nContent-Type: application/json\r\n"
                             "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
            socket->write(out);
            // Closes only after the pending bytes are written, so the reply goes out whole; each
            // answered connection carries one request.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_open;
};

} // namespace quorvane::test

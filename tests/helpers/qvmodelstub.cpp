// A stand-in local model server for trying the AI features by hand:
// OpenAI-compatible routes on 127.0.0.1:<port> (default 8089). It labels
// texts that name a street as addresses, summarises by keeping the first
// sentence, and answers everything else with a short fixed reply.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace {

// Answers each connection once and then hangs up. The readyRead handler in main gathers a socket's
// bytes in a buffer of its own until the headers and the announced body are in. It then sends
// either the model list or the words answer() picks from the first message, with reply() putting
// the HTTP frame around the JSON.
QByteArray reply(int status, const QJsonObject& body)
{
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return "HTTP/1.1 " + QByteArray::number(status) + " OK\r\nContent-Type: application/json\r\nContent-Length: "
           + QByteArray::number(json.size()) + "\r\nConnection: close\r\n\r\n" + json;
}

QString answer(const QString& prompt)
{
    // Everything after the first marker; empty without one, so a Classify prompt then gets
    // "other".
    const QString text = prompt.section(QStringLiteral("Text:\n"), 1);
    if (prompt.startsWith(QStringLiteral("Classify")))
        return text.contains(QRegularExpression(QStringLiteral("\\b(Street|Road|Avenue|Lane)\\b")))
                   ? QStringLiteral("address")
                   : QStringLiteral("other");
    // The text "Rain fell. Sun came." yields "Rain fell" plus a full stop, behind the think block
    // and the label.
    if (prompt.startsWith(QStringLiteral("Summarize")))
        return QStringLiteral("<think>Short it is.</think>Summary: ") + text.section(QLatin1Char('.'), 0, 0).trimmed()
               + QLatin1Char('.');
    // Cut first, trimmed second, so the reply has at most 62 characters.
    return QStringLiteral("- ") + text.left(60).trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? quint16(QByteArray(argv[1]).toUInt()) : 8089;
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, port))
        return 1;
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            // One buffer per connection, kept alive by the handler that captures it.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
                *buffer += socket->readAll();
                // A request may arrive in pieces: without the blank line yet, wait for the next
                // readyRead.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                qsizetype length = 0;
                // Header names ignore case; 15 is the length of "content-length:", and trimming
                // also drops the "\r" the split leaves.
                for (const QByteArray& line : buffer->left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                // With the headers ending at 100 and a length of 50, 154 bytes are needed.
                if (buffer->size() < end + 4 + length)
                    return;
                const QByteArray path = buffer->left(end).split(' ').value(1);
                const QJsonObject request = QJsonDocument::fromJson(buffer->mid(end + 4, length)).object();
                if (path.startsWith("/v1/models")) {
                    socket->write(reply(200, {{"object", "list"},
                                              {"data", QJsonArray{QJsonObject{{"id", "stub-model"}}}}}));
                } else {
                    // A missing or misshapen body falls through these conversions to an empty
                    // prompt.
                    const QString prompt = request.value("messages").toArray().first().toObject().value("content").toString();
                    const QJsonObject message{{"role", "assistant"}, {"content", answer(prompt)}};
                    socket->write(reply(200, {{"choices", QJsonArray{QJsonObject{{"message", message}}}}}));
                }
                // Closes only after the pending reply is written.
                socket->disconnectFromHost();
            });
        }
    });
    return app.exec();
}

#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace quorvane::test {

// An HTTP server on 127.0.0.1 whose answer never ends: once a request has
// arrived it sends `head`, then `chunk` over and over for as long as the
// client reads (never more than a little ahead of what the kernel took),
// until the client goes. `sent` counts the body bytes the client's side of
// the connection was given, so a test sees how much a reader let in.
class EndlessHttpServer {
public:
    enum class Kind {
        chunked,     // Transfer-Encoding: chunked, chunk after chunk
        hugeLength,  // Content-Length of a gigabyte, bytes after bytes
        oneByteThenSilence, // one chunk of one byte, then nothing, connection open
    };

    explicit EndlessHttpServer(Kind kind, int status = 200) : m_kind(kind), m_status(status)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    ~EndlessHttpServer()
    {
        for (const QPointer<QTcpSocket>& s : m_open)
            if (s)
                s->abort();
    }

    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    qint64 sent = 0;        // body bytes written into the connection
    int requests = 0;
    bool clientWent = false; // the client closed or aborted the connection

private:
    static constexpr qint64 pieceBytes = 64 * 1024;

    void serve(QTcpSocket* socket)
    {
        m_open.append(socket);
        auto buffer = std::make_shared<QByteArray>();
        auto answering = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            clientWent = true;
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, answering] {
            *buffer += socket->readAll();
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (*answering || headerEnd < 0)
                return;
            qsizetype length = 0;
            for (const QByteArray& line : buffer->left(headerEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer->size() < headerEnd + 4 + length)
                return;
            *answering = true;
            ++requests;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(m_status) + " Endless\r\nContent-Type: application/json\r\n";
            head += m_kind == Kind::hugeLength ? "Content-Length: 1073741824\r\n\r\n" : "Transfer-Encoding: chunked\r\n\r\n";
            socket->write(head);
            if (m_kind == Kind::oneByteThenSilence) {
                socket->write("1\r\n{\r\n");
                sent += 1;
                return;
            }
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { feed(socket); });
            feed(socket);
        });
    }

    // Keeps a little queued beyond what the kernel took: the client's
    // reading, not this server, decides how fast the body goes.
    void feed(QTcpSocket* socket)
    {
        static const QByteArray piece(pieceBytes, '{');
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 2 * pieceBytes) {
            if (m_kind == Kind::chunked)
                socket->write(QByteArray::number(pieceBytes, 16) + "\r\n" + piece + "\r\n");
            else
                socket->write(piece);
            sent += pieceBytes;
        }
    }

    Kind m_kind;
    int m_status;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_open;
};

} // namespace quorvane::test

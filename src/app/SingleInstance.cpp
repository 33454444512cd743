#include "app/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace quorvane {

SingleInstance::SingleInstance(const QString& socketDir, QObject* parent)
    : QObject(parent), m_socketPath(socketDir + QStringLiteral("/instance.sock"))
{
}

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::handOver(const QStringList& arguments)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(1000))
        return false;
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << arguments;
    socket.write(block);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::claim(const QStringList& arguments)
{
    if (handOver(arguments))
        return false;
    // Nobody answered: a socket file left by a crash is stale.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // Lost a race with another starting instance: hand over to it.
        m_server.reset();
        return !handOver(arguments);
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Arguments are small; wait for the whole list before reading.
            // The list is read string by string: its count alone could ask
            // for gigabytes before a byte of it came.
            QDataStream in(socket);
            in.startTransaction();
            quint32 count = 0;
            in >> count;
            // Each string takes at least the four bytes of its length.
            if (in.status() == QDataStream::Ok && count > maxMessageBytes / 4) {
                socket->abort();
                return;
            }
            QStringList args;
            for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
                QString arg;
                in >> arg;
                args.append(arg);
            }
            if (!in.commitTransaction()) {
                // A list that claims more than a command line can carry is
                // not another start of this program: it could grow forever.
                if (socket->bytesAvailable() > maxMessageBytes)
                    socket->abort();
                return;
            }
            Q_EMIT activationRequested(args);
        });
    }
}

} // namespace quorvane

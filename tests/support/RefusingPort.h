#pragma once

#include <QHostAddress>
#include <QTcpSocket>

namespace quorvane::test {

// A loopback port where connections are refused. It stays bound, never
// listened on, for as long as this lives: a port merely closed again could
// be handed to a test program running beside this one.
class RefusingPort {
public:
    RefusingPort() { m_bound = m_socket.bind(QHostAddress::LocalHost, 0); }
    bool isBound() const { return m_bound; }
    quint16 port() const { return m_socket.localPort(); }

private:
    QTcpSocket m_socket;
    bool m_bound = false;
};

} // namespace quorvane::test

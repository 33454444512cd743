/*
 * Checks a typed server address and turns it into a URL, or gives a reason for refusing it. The
 * checks run from form to meaning: empty text, URL syntax, scheme, credentials, then the host,
 * which must be loopback. The first one that fails sets the reason, if the caller asked for one.
 */
#include "ai/ModelEndpoint.h"

#include <QHostAddress>

namespace quorvane {

bool ModelEndpoint::isLoopbackHost(const QString& host)
{
    QString h = host.trimmed().toLower();
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    if (h == QStringLiteral("localhost") || h == QStringLiteral("localhost."))
        return true;
    QHostAddress address;
    // Only literal addresses: a name other than localhost could resolve anywhere.
    if (!address.setAddress(h))
        return false;
    // An IPv4 address written inside IPv6 (::ffff:127.0.0.1) counts as IPv4.
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    if (ok)
        return (v4 >> 24) == 127;
    return address == QHostAddress::LocalHostIPv6;
}

std::optional<QUrl> ModelEndpoint::parse(const QString& text, QString* why)
{
    QString t = text.trimmed();
    if (t.isEmpty()) {
        if (why)
            *why = QStringLiteral("no address is set");
        return std::nullopt;
    }
    // Must come before parsing: in "localhost:8080" the part before the colon would otherwise be
    // read as the scheme.
    if (!t.contains(QStringLiteral("://")))
        t.prepend(QStringLiteral("http://"));
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        if (why)
            *why = QStringLiteral("the address is not a valid URL");
        return std::nullopt;
    }
    if (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")) {
        if (why)
            *why = QStringLiteral("only http addresses are used");
        return std::nullopt;
    }
    if (!url.userInfo().isEmpty()) {
        if (why)
            *why = QStringLiteral("the address must not carry a user name or password");
        return std::nullopt;
    }
    if (!isLoopbackHost(url.host())) {
        if (why)
            *why = QStringLiteral("only addresses on this computer (localhost, 127.0.0.1, ::1) are used");
        return std::nullopt;
    }
    return url;
}

} // namespace quorvane

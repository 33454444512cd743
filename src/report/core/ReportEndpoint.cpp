/*
 * Picks the address for reports and checks it. current() takes the configured text if there is
 * one, else the built-in one, and passes either through accepted().
 */
#include "report/core/ReportEndpoint.h"

#include "platform/UserDefaults.h"

#include <QHostAddress>

namespace quorvane {

namespace {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Only literal addresses parse here; a name is not looked up and leaves the address null.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString ReportEndpoint::builtIn()
{
    return QStringLiteral(QUORVANE_REPORT_ENDPOINT);
}

std::optional<QUrl> ReportEndpoint::current(const UserDefaults* defaults)
{
    if (defaults) {
        // A configured text that is refused yields none; it does not fall back to the built-in
        // address.
        if (const std::optional<QString> configured = defaults->stringValue(settingKey()))
            return accepted(*configured);
    }
    return accepted(builtIn());
}

std::optional<QUrl> ReportEndpoint::accepted(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url;
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host()))
        return url;
    return std::nullopt;
}

} // namespace quorvane

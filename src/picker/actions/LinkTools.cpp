#include "picker/actions/LinkTools.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvane::LinkTools {

namespace {

std::optional<QUrl> parsed(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

bool isAsciiBlank(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

QString webSearchEndpoint()
{
    return QStringLiteral("https://www.google.com/search");
}

std::optional<QUrl> linkText(const QString& text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (!trimmed.startsWith(u"http://") && !trimmed.startsWith(u"https://"))
        return std::nullopt;
    // The blanks of ASCII are the only ones a URL never holds; found first,
    // they end a list of links at its first line break.
    if (std::any_of(trimmed.begin(), trimmed.end(), isAsciiBlank))
        return std::nullopt;
    return parsed(trimmed.toString());
}

QList<QUrl> detectedLinks(const QString& text, qsizetype maxCount)
{
    static const QRegularExpression re(QStringLiteral(R"(https?://[^\s]+)"));
    QList<QUrl> links;
    for (auto it = re.globalMatch(text); links.size() < maxCount && it.hasNext();)
        if (const std::optional<QUrl> url = parsed(it.next().captured(0)))
            links.append(*url);
    return links;
}

QString linkEntryTitle(const QUrl& url)
{
    const QString whole = url.toString(QUrl::FullyEncoded);
    return whole.size() <= 50 ? whole : whole.left(47) + QStringLiteral("...");
}

bool isWebLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::optional<QUrl> webSearchUrl(const QString& text)
{
    const QByteArray query = QUrl::toPercentEncoding(text.trimmed());
    const QUrl url = QUrl::fromEncoded(webSearchEndpoint().toUtf8() + "?q=" + query, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QString> markdownLink(const QString& text)
{
    const QString trimmed = text.trimmed();
    const std::optional<QUrl> url = parsed(trimmed);
    if (!url || url->host().isEmpty())
        return std::nullopt;
    return QStringLiteral("[%1](%2)").arg(url->host(), trimmed);
}

} // namespace quorvane::LinkTools

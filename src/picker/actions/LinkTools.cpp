#include "picker/actions/LinkTools.h"

#include "store/TextDetector.h"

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

// The bytes one character takes in a query: as itself, or percent-encoded
// UTF-8.
qsizetype encodedSize(char32_t c)
{
    if (c < 0x80) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                || c == '-' || c == '.' || c == '_' || c == '~';
        return unreserved ? 1 : 3;
    }
    return c < 0x800 ? 6 : c < 0x10000 ? 9 : 12;
}

// The text as a query value of at most `budget` bytes: whole when it fits,
// else its start cut after the last whole word that fits, or after the
// last whole character when one word is longer than that.
QByteArray searchQuery(QStringView text, qsizetype budget)
{
    qsizetype used = 0;
    qsizetype end = 0;      // the code units that fit
    qsizetype lastWord = 0; // the end of the last word before a blank
    while (end < text.size()) {
        const bool pair = text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[end], text[end + 1]) : text[end].unicode();
        if (QChar::isSpace(c) && end > 0 && !text[end - 1].isSpace())
            lastWord = end;
        used += encodedSize(c);
        if (used > budget)
            break;
        end += pair ? 2 : 1;
    }
    if (end < text.size() && lastWord > 0)
        end = lastWord;
    return QUrl::toPercentEncoding(text.first(end).toString());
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
    return parsed(TextDetector::withoutTrailingPunctuation(trimmed.toString()));
}

QList<QUrl> detectedLinks(const QString& text, qsizetype maxCount)
{
    static const QRegularExpression re(QStringLiteral(R"(https?://[^\s]+)"));
    QList<QUrl> links;
    for (auto it = re.globalMatch(text); links.size() < maxCount && it.hasNext();)
        if (const std::optional<QUrl> url = parsed(TextDetector::withoutTrailingPunctuation(it.next().captured(0))))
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
    const QByteArray start = webSearchEndpoint().toUtf8() + "?q=";
    const QByteArray query = searchQuery(QStringView(text).trimmed(), maxSearchUrlLength - start.size());
    const QUrl url = QUrl::fromEncoded(start + query, QUrl::StrictMode);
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

#include "picker/actions/LinkActions.h"

#include "picker/actions/ActionResults.h"
#include "picker/actions/LinkTools.h"
#include "platform/UrlOpener.h"
#include "store/DiagnosticLogger.h"

namespace quorvane {

LinkActions::LinkActions(ActionResults* results, UrlOpener* urls) : m_results(results), m_urls(urls) {}

void LinkActions::openURL(const QUrl& url)
{
    // A text can name any scheme; only the browser's own are handed on.
    if (m_urls && LinkTools::isWebLink(url))
        open(url);
}

void LinkActions::searchGoogleClicked(const ClipboardItem& item)
{
    if (!m_urls)
        return;
    if (const std::optional<QUrl> url = LinkTools::webSearchUrl(item.content.toString()))
        open(*url);
}

void LinkActions::open(const QUrl& url)
{
    // Its length alone: the address may carry the text it was made of.
    if (!m_urls->openUrl(url))
        DiagnosticLogger::shared().logError(QStringLiteral("Open URL failed"),
                                            QStringLiteral("length %1").arg(url.toEncoded().size()));
}

void LinkActions::copyAsMarkdownLink(const ClipboardItem& item)
{
    if (!m_results)
        return;
    if (const std::optional<QString> link = LinkTools::markdownLink(item.content.toString()))
        m_results->insertTextResult(*link);
}

} // namespace quorvane

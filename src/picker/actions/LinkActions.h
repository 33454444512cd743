#pragma once

#include "store/ClipboardItem.h"

#include <QUrl>

namespace quorvane {

class ActionResults;
class UrlOpener;

// The link entries of a text item: a link opened in the browser, the text
// searched on the web, a link copied as a Markdown link. Only web links
// (http, https) are opened. Anything that cannot be done ends silently.
// Main thread.
class LinkActions {
public:
    LinkActions(ActionResults* results, UrlOpener* urls);

    bool canOpen() const { return m_urls != nullptr; }

    void openURL(const QUrl& url);
    void searchGoogleClicked(const ClipboardItem& item);
    void copyAsMarkdownLink(const ClipboardItem& item);

private:
    // A link the desktop could not be asked to open is only logged.
    void open(const QUrl& url);

    ActionResults* m_results;
    UrlOpener* m_urls;
};

} // namespace quorvane

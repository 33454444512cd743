#include "picker/actions/TextToolActions.h"

#include "picker/actions/ActionResults.h"
#include "ui/AppNotifications.h"

namespace quorvane {

TextToolActions::TextToolActions(ActionResults& results) : m_results(results) {}

// The case changes deliver whatever they give, an unchanged text included.
void TextToolActions::toUppercase(const ClipboardItem& item)
{
    m_results.insertTextResult(TextTools::uppercased(item.content));
}

void TextToolActions::toLowercase(const ClipboardItem& item)
{
    m_results.insertTextResult(TextTools::lowercased(item.content));
}

void TextToolActions::toTitleCase(const ClipboardItem& item)
{
    m_results.insertTextResult(TextTools::titleCased(item.content));
}

void TextToolActions::removeLineBreaks(const ClipboardItem& item)
{
    deliverUnlessEmpty(TextTools::withoutLineBreaks(item.content));
}

void TextToolActions::cleanUpFormatting(const ClipboardItem& item)
{
    const QString cleaned = TextTools::cleanedUpText(item.content);
    // Nothing to tidy: a copy of the item would only crowd the history.
    // Its own row is pointed out instead.
    if (cleaned == item.content) {
        Q_EMIT AppNotifications::shared().actionConfirmed(item.id);
        return;
    }
    deliverUnlessEmpty(cleaned);
}

void TextToolActions::extractClicked(const ClipboardItem& item, const QString& kind)
{
    const std::optional<ExtractKind> parsed = TextTools::extractKindFromRaw(kind);
    if (!parsed)
        return;
    deliverUnlessEmpty(TextTools::extractedMatches(*parsed, item.content).join(u'\n'));
}

void TextToolActions::deliverUnlessEmpty(const QString& text)
{
    if (!text.isEmpty())
        m_results.insertTextResult(text);
}

} // namespace quorvane

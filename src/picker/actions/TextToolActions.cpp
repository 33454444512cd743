#include "picker/actions/TextToolActions.h"

#include "picker/actions/ActionResults.h"
#include "ui/AppNotifications.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

TextToolActions::TextToolActions(ActionResults& results, QThreadPool* workers, QObject* parent)
    : QObject(parent), m_results(results), m_workers(workers ? workers : QThreadPool::globalInstance())
{
}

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
    // The worker holds its own copy of the text and touches nothing else.
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        watcher->deleteLater();
        deliverUnlessEmpty(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(m_workers, [kind = *parsed, text = item.content] {
        return TextTools::extractedMatches(kind, text).join(u'\n');
    }));
}

void TextToolActions::deliverUnlessEmpty(const QString& text)
{
    if (!text.isEmpty())
        m_results.insertTextResult(text);
}

} // namespace quorvane

/*
 * Rewrites an item's text on a pool thread and delivers the outcome on the main thread. The public
 * methods differ in the rule and the Delivery they pass to rewrite, which raises the busy mark,
 * runs the rule on the worker and passes the Outcome to deliver. Only the item's id is kept for
 * the way back, to clear the mark or point at the row.
 */
#include "picker/actions/TextToolActions.h"

#include "picker/actions/ActionResults.h"
#include "store/ClipboardManager.h"
#include "ui/AppNotifications.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

struct TextToolActions::Outcome {
    enum class Kind { nothing, source, result };
    // The default matters: a worker that returns early delivers nothing.
    Kind kind = Kind::nothing;
    ActionResults::PreparedText result; // Kind::result: the new item, made on the worker
};

TextToolActions::TextToolActions(ActionResults& results, QThreadPool* workers, QObject* parent)
    : QObject(parent), m_results(results), m_workers(workers ? workers : QThreadPool::globalInstance())
{
}

// The case changes deliver whatever they give, an unchanged text included.
void TextToolActions::toUppercase(const ClipboardItem& item)
{
    rewrite(item, Delivery::always, &TextTools::uppercased);
}

void TextToolActions::toLowercase(const ClipboardItem& item)
{
    rewrite(item, Delivery::always, &TextTools::lowercased);
}

void TextToolActions::toTitleCase(const ClipboardItem& item)
{
    rewrite(item, Delivery::always, &TextTools::titleCased);
}

void TextToolActions::removeLineBreaks(const ClipboardItem& item)
{
    // A text of nothing but line breaks is trimmed to an empty one and dropped.
    rewrite(item, Delivery::unlessEmpty, &TextTools::withoutLineBreaks);
}

// Nothing to tidy: a copy of the item would only crowd the history. Its
// own row is pointed out instead.
void TextToolActions::cleanUpFormatting(const ClipboardItem& item)
{
    rewrite(item, Delivery::unlessEmptyOrSame, &TextTools::cleanedUpText);
}

void TextToolActions::extractClicked(const ClipboardItem& item, const QString& kind)
{
    // Checked before rewrite, so an unknown kind never raises a busy mark.
    const std::optional<ExtractKind> parsed = TextTools::extractKindFromRaw(kind);
    if (!parsed)
        return;
    rewrite(item, Delivery::unlessEmpty,
            [kind = *parsed](const QString& text) { return TextTools::extractedMatches(kind, text).join(u'\n'); });
}

void TextToolActions::rewrite(const ClipboardItem& item, Delivery delivery, std::function<QString(const QString&)> rule)
{
    const QUuid id = item.id;
    // The clock is read here, at the request, so the worker needs only the value and not the
    // store.
    const QDateTime now = m_results.store().clock().now();
    Q_EMIT AppNotifications::shared().processing(id, QString());
    // The worker holds its own copy of the text and touches nothing else.
    auto* watcher = new QFutureWatcher<Outcome>(this);
    // Connected before setFuture, so a rewrite that ends at once is still delivered.
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, id] {
        watcher->deleteLater();
        deliver(id, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(m_workers, [delivery, rule = std::move(rule), text = item.content, now] {
        Outcome outcome;
        const QString out = rule(text.toString());
        // This test comes before the comparison, so cleaning up an empty item gives nothing rather
        // than pointing at its row.
        if (delivery != Delivery::always && out.isEmpty())
            return outcome;
        // Cleaning "a  b" gives "a b", a new item; cleaning "a b" changes nothing and leads back
        // to the source.
        if (delivery == Delivery::unlessEmptyOrSame && out == text) {
            outcome.kind = Outcome::Kind::source;
            return outcome;
        }
        outcome.kind = Outcome::Kind::result;
        outcome.result = ActionResults::prepareTextResult(out, now);
        return outcome;
    }));
}

void TextToolActions::deliver(const QUuid& sourceId, const Outcome& outcome)
{
    // The busy mark goes first, on every path.
    Q_EMIT AppNotifications::shared().processingDone(sourceId);
    switch (outcome.kind) {
    case Outcome::Kind::nothing:
        break;
    case Outcome::Kind::source:
        Q_EMIT AppNotifications::shared().actionConfirmed(sourceId);
        break;
    case Outcome::Kind::result:
        m_results.insertPreparedTextResult(outcome.result);
        break;
    }
}

} // namespace quorvane

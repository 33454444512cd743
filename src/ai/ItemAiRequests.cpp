/*
 * Sends history items and pinned snippets to the local model or the translator and writes what
 * comes back through the ClipboardManager. A request checks the settings and the item, refuses
 * long text, marks the item as running, starts the asynchronous call and returns. The matching
 * finish step clears that mark first, then reads the settings again and inserts a new item.
 * Callbacks carry ids and copied text with a QPointer to this object, because the item, the
 * settings or the object itself can change or go away while an answer is pending. Labelling runs
 * from the store's signals, singly or as a paced bulk pass.
 */
#include "ai/ItemAiRequests.h"

#include "ai/LLMClassifier.h"
#include "ai/LanguageNames.h"
#include "ai/TranslationAnchor.h"
#include "ai/Translator.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/PerceivedText.h"

#include <QPointer>
#include <QTimer>

namespace quorvane {

namespace {

// Returns a reference to the static pointer, so shared(), setShared() and the destructor all read
// and write the same slot. The pointer does not own the object.
ItemAiRequests*& sharedInstance()
{
    static ItemAiRequests* instance = nullptr;
    return instance;
}

void log(const QString& event, const LogDetails& details = {}) { DiagnosticLogger::shared().log(event, details); }

QString count(qsizetype n) { return QString::number(n); }

} // namespace

// State of one bulk labelling pass, held by shared_ptr so that it outlives each bulkStep call and
// travels through the model callback and the pause timer. `ids` is a snapshot taken at the start,
// `next` is the index of the first id not yet looked at, and `labelled` counts the categories the
// store accepted.
struct BulkPass {
    QList<QUuid> ids;
    int next = 0;
    int labelled = 0;
};

ItemAiRequests::ItemAiRequests(const Services& services, QObject* parent) : QObject(parent), m_services(services)
{
    if (m_services.store) {
        connect(m_services.store, &ClipboardManager::uncategorizedText, this,
                &ItemAiRequests::classifyItemWithLLMIfNeeded);
        // A bulk pass starts here only if the model is already known to be available. While a
        // first probe is still running the status is `checking`, so that rule pass is not followed
        // by a bulk pass.
        connect(m_services.store, &ClipboardManager::rulePassFinished, this, [this] {
            if (m_services.model && m_services.model->isAvailable())
                bulkClassifyWithLLM();
        });
    }
}

ItemAiRequests::~ItemAiRequests()
{
    // Clears the shared pointer only if it still points here, so destroying an older instance
    // after setShared() has installed another leaves the new one in place.
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

ItemAiRequests* ItemAiRequests::shared() { return sharedInstance(); }
void ItemAiRequests::setShared(ItemAiRequests* requests) { sharedInstance() = requests; }

// Both the general AI switch and the categorizing switch must be on. It is asked before a request
// and again when the answer arrives, since the user can turn either off in between.
bool ItemAiRequests::categoriesOn() const
{
    const StoreSettings& s = m_services.store->settings();
    return s.aiFeaturesEnabled && s.autoCategorizeEnabled;
}

// --- Labelling -------------------------------------------------------------

void ItemAiRequests::classifyItemWithLLMIfNeeded(const QUuid& itemId)
{
    if (!categoriesOn() || !m_services.model || !m_services.model->isAvailable())
        return;
    const std::optional<ClipboardItem> item = m_services.store->item(itemId);
    // An item that already has a category keeps it, and images and files are not sent to the
    // model.
    if (!item || item->category || item->isImage || item->isFile)
        return;
    const QString content = item->content.toString();
    QPointer<ItemAiRequests> self(this);
    // An empty category covers "other", a failure and a text too short to ask about, so in all
    // three cases the item stays as it is. The text that was classified goes to the store along
    // with the answer, because the item may have changed since the question was asked.
    m_services.model->classify(content, this, [self, itemId, content](std::optional<ItemCategory> category) {
        if (!self || !category || !self->categoriesOn())
            return;
        self->m_services.store->applyModelCategory(itemId, content, *category);
    });
}

void ItemAiRequests::bulkClassifyWithLLM()
{
    if (!categoriesOn() || !m_services.model || !m_services.model->isAvailable())
        return;
    auto pass = std::make_shared<BulkPass>();
    // Collects ids rather than items. A long pass would otherwise work on old copies; bulkStep
    // fetches each item afresh when its turn comes.
    for (const ClipboardItem& item : m_services.store->items())
        if (!item.category && !item.isImage && !item.isFile)
            pass->ids.append(item.id);
    if (pass->ids.isEmpty())
        return;
    // Raised before the first step because bulkStep lowers it when the pass ends, which can happen
    // within that very call. It is a counter and not a flag: with two overlapping passes it reads
    // 2, and bulkPassRunning() stays true until both have ended.
    ++m_bulkRuns;
    bulkStep(pass);
}

// Puts at most one question to the model, then returns; the answer schedules the next step. With
// ids A, B, C and B labelled in the meantime, the first call asks about A, the second skips B
// inside the loop and asks about C, and the third finds `next` at 3 and ends the pass.
void ItemAiRequests::bulkStep(std::shared_ptr<BulkPass> pass)
{
    // Every path that ends the pass must go through here exactly once, or m_bulkRuns no longer
    // matches the number of passes.
    auto end = [this, pass](bool log) {
        --m_bulkRuns;
        // The parameter `log` hides the helper of the same name, hence the qualified call below.
        if (log && pass->labelled > 0)
            quorvane::log(QStringLiteral("AUTO_CATEGORIZE_LLM_BULK"), {{QStringLiteral("classified"), count(pass->labelled)}});
    };
    while (pass->next < pass->ids.size()) {
        // Switching categories off stops the pass at the next step without a summary entry. Labels
        // already given are kept.
        if (!categoriesOn()) {
            end(false);
            return;
        }
        // The index moves on before the item is examined, so skipped items and failed answers are
        // not tried again in this pass.
        const QUuid id = pass->ids.at(pass->next++);
        const std::optional<ClipboardItem> item = m_services.store->item(id);
        if (!item || item->category)
            continue;
        const QString content = item->content.toString();
        QPointer<ItemAiRequests> self(this);
        m_services.model->classify(content, this, [self, pass, id, content](std::optional<ItemCategory> category) {
            if (!self)
                return;
            if (category && self->m_services.store->applyModelCategory(id, content, *category))
                ++pass->labelled;
            // The pause follows failures and short texts as well as labels. At the default 50 ms,
            // a pass that asks about 10 items spends at least 500 ms pausing. The timer is bound
            // to this object, so it does not fire after destruction.
            QTimer::singleShot(self->m_services.bulkPauseMs, self, [self, pass] {
                if (self)
                    self->bulkStep(pass);
            });
        });
        return;
    }
    end(true);
}

// --- Result items ------------------------------------------------------------

ClipboardItem ItemAiRequests::resultItem(const QString& content, const QString& sourceLabel, const QDateTime& now)
{
    ClipboardItem item;
    item.id = QUuid::createUuid();
    item.content = content;
    // The preview is derived from the content, so the content has to be assigned first.
    item.preview = ClipboardItem::textPreview(item.content);
    item.timestamp = now;
    item.sourceApp = sourceLabel;
    return item;
}

// --- Transforms --------------------------------------------------------------

bool ItemAiRequests::transformsAvailable() const
{
    const StoreSettings& s = m_services.store->settings();
    return s.aiFeaturesEnabled && s.transformEnabled && m_services.model && m_services.model->isAvailable();
}

void ItemAiRequests::requestTransform(const QUuid& itemId, TextTransformer::Action action)
{
    if (!transformsAvailable())
        return;
    const std::optional<ClipboardItem> item = m_services.store->item(itemId);
    // Text made of whitespace alone is turned away silently, without an error on the row.
    if (!item || item->isImage || item->isFile || item->content.trimmed().isEmpty())
        return;
    const QString text = item->content.toString();
    const QString actionName = TextTransformer::rawValue(action);
    // Measured in characters as a reader counts them, not in QString units. The limit itself is
    // allowed: 10000 characters pass, 10001 are refused with a message on the item.
    const qsizetype length = PerceivedText::length(text);
    if (length > transformLengthLimit) {
        m_services.store->modifyItem(itemId, [&](ClipboardItem& i) {
            i.setTransformError(QStringLiteral("Text is too long for this (") + count(length)
                                + QStringLiteral(" characters; max ") + count(transformLengthLimit) + QStringLiteral(")."));
        });
        log(QStringLiteral("TRANSFORM_SKIPPED"), {{QStringLiteral("action"), actionName},
                                                  {QStringLiteral("reason"), QStringLiteral("too_long")},
                                                  {QStringLiteral("length"), count(length)}});
        return;
    }
    const QDateTime now = m_services.store->clock().now();
    // The title, the start time and the cleared error are written in one modification, before the
    // model is asked. An error left from an earlier attempt therefore does not show beside the
    // running state.
    m_services.store->modifyItem(itemId, [&](ClipboardItem& i) {
        i.setTransformInFlightTitle(TextTransformer::inFlightTitle(action));
        i.setTransformError(std::nullopt);
        i.setTransformStartedAt(now);
    });
    // Holds one id, that of the latest request. Starting a transform on B while A is running makes
    // B the active one.
    m_activeTransform = itemId;
    Q_EMIT activityChanged();
    log(QStringLiteral("TRANSFORM_REQUEST"), {{QStringLiteral("action"), actionName}, {QStringLiteral("length"), count(length)}});
    QPointer<ItemAiRequests> self(this);
    TextTransformer::run(*m_services.model, action, text, [self, itemId, action](const TextTransformer::Outcome& outcome) {
        if (self)
            self->finishTransform(itemId, action, outcome);
    });
}

void ItemAiRequests::finishTransform(const QUuid& itemId, TextTransformer::Action action,
                                     const TextTransformer::Outcome& outcome)
{
    const QString actionName = TextTransformer::rawValue(action);
    // Compares ids before clearing. If A finishes after B was started, B stays active and no
    // signal is sent; B's own finish clears it.
    auto clearActive = [this, itemId] {
        if (m_activeTransform == itemId) {
            m_activeTransform.reset();
            Q_EMIT activityChanged();
        }
    };
    ClipboardManager& store = *m_services.store;
    // A failure shows its error on the item whatever the settings now say, and creates no result
    // item.
    if (!outcome.result) {
        store.modifyItem(itemId, [&](ClipboardItem& i) {
            i.setTransformInFlightTitle(std::nullopt);
            i.setTransformStartedAt(std::nullopt);
            i.setTransformError(outcome.error);
        });
        clearActive();
        DiagnosticLogger::shared().logError(QStringLiteral("transform"), outcome.error);
        return;
    }
    // The running state goes before the settings are checked below, so an item does not stay
    // marked as running when its result is dropped. `found` is false when the store could not
    // modify the item, and then nothing is inserted.
    const bool found = store.modifyItem(itemId, [](ClipboardItem& i) {
        i.setTransformInFlightTitle(std::nullopt);
        i.setTransformStartedAt(std::nullopt);
    });
    clearActive();
    if (!found)
        return;
    const StoreSettings& s = store.settings();
    if (!s.aiFeaturesEnabled || !s.transformEnabled)
        return;
    // For the action-items transform this exact reply stands for an empty result. It is trimmed
    // first, so a trailing newline still matches, and it becomes a sentence on the source item
    // instead of a new history item.
    if (action == TextTransformer::Action::actionItems && outcome.result->trimmed() == QStringLiteral("NO_ACTION_ITEMS")) {
        store.modifyItem(itemId, [](ClipboardItem& i) { i.setTransformError(QStringLiteral("No action items found in this text.")); });
        log(QStringLiteral("TRANSFORM_EMPTY"), {{QStringLiteral("action"), actionName}});
        return;
    }
    const ClipboardItem result = resultItem(*outcome.result, TextTransformer::resultLabel(action), store.clock().now());
    store.insertToolResult(result);
    // Sent after the insertion, so receivers get the id of an item already handed to the store.
    Q_EMIT actionConfirmed(result.id);
    log(QStringLiteral("TRANSFORM_SUCCESS"), {{QStringLiteral("action"), actionName},
                                              {QStringLiteral("length"), count(PerceivedText::length(result.content.toString()))}});
}

// --- Translations --------------------------------------------------------------

bool ItemAiRequests::translationAvailable() const
{
    // Depends on the translator and not on the local model, so translation can be available while
    // transforms are not.
    const StoreSettings& s = m_services.store->settings();
    return s.aiFeaturesEnabled && s.translateEnabled && m_services.translator && m_services.translator->isAvailable();
}

void ItemAiRequests::translate(const QString& text, const std::optional<QString>& source, const QString& target,
                               std::function<void()> onActive, std::function<void(TranslationOutcome)> done)
{
    TranslationRetry::translateWithRetry(m_services.anchor, text, source, target, std::move(onActive), std::move(done),
                                         m_services.retry);
}

void ItemAiRequests::requestTranslation(const QUuid& itemId, const QString& target)
{
    if (!translationAvailable())
        return;
    const std::optional<ClipboardItem> item = m_services.store->item(itemId);
    if (!item || item->isImage || item->isFile || item->content.trimmed().isEmpty())
        return;
    const QString text = item->content.toString();
    const qsizetype length = PerceivedText::length(text);
    // Same counting as for transforms with a lower limit: 5000 characters pass, 5001 are refused.
    if (length > translationLengthLimit) {
        m_services.store->modifyItem(itemId, [&](ClipboardItem& i) {
            i.setTranslationError(QStringLiteral("Text is too long to translate (") + count(length)
                                  + QStringLiteral(" characters; max ") + count(translationLengthLimit) + QStringLiteral(")."));
        });
        log(QStringLiteral("TRANSLATE_SKIPPED"), {{QStringLiteral("reason"), QStringLiteral("too_long")},
                                                  {QStringLiteral("length"), count(length)}});
        return;
    }
    // The target is passed to the detection as well. The detected code is used for the check
    // below, shown on the item and given to the translation.
    const QString source = m_services.translator->detectLanguageWithFallback(text, target);
    // The comparison uses base codes, so it is the language that decides and not the full code. A
    // match is reported on the item and no translation is started.
    if (languageBaseCode(source) == languageBaseCode(target)) {
        m_services.store->modifyItem(itemId, [&](ClipboardItem& i) {
            i.setTranslationError(QStringLiteral("This text already looks like ") + languageDisplayName(target)
                                  + QLatin1Char('.'));
        });
        log(QStringLiteral("TRANSLATE_SKIPPED"), {{QStringLiteral("reason"), QStringLiteral("already_target_language")},
                                                  {QStringLiteral("lang"), source}});
        return;
    }
    const QDateTime now = m_services.store->clock().now();
    m_services.store->modifyItem(itemId, [&](ClipboardItem& i) {
        i.setTranslation(std::nullopt);
        // The marker takes the place of a real language code while the translation runs.
        // finishTranslation removes it on success and on failure alike.
        i.setTranslationTargetLanguage(ClipboardItem::inFlightMarker());
        i.setTranslationSourceLanguage(source);
        i.setTranslationError(std::nullopt);
        i.setTranslationStartedAt(now);
    });
    log(QStringLiteral("TRANSLATE_REQUEST"), {{QStringLiteral("source"), source},
                                              {QStringLiteral("target"), target},
                                              {QStringLiteral("length"), count(length)}});
    QPointer<ItemAiRequests> self(this);
    translate(
        text, source, target,
        [self, itemId] {
            if (!self)
                return;
            self->m_activeTranslation = itemId;
            Q_EMIT self->activityChanged();
        },
        [self, itemId, target](const TranslationOutcome& outcome) {
            if (self)
                self->finishTranslation(itemId, target, outcome);
        });
}

void ItemAiRequests::finishTranslation(const QUuid& itemId, const QString& target, const TranslationOutcome& outcome)
{
    ClipboardManager& store = *m_services.store;
    // Clears all the running fields whatever the outcome. The translated text is not stored on the
    // source item; it becomes an item of its own further down.
    const bool found = store.modifyItem(itemId, [&](ClipboardItem& i) {
        i.setTranslation(std::nullopt);
        i.setTranslationTargetLanguage(std::nullopt);
        i.setTranslationSourceLanguage(std::nullopt);
        i.setTranslationStartedAt(std::nullopt);
        if (outcome.ok)
            i.setTranslationError(std::nullopt);
        else
            i.setTranslationError(TranslationRetry::userFriendlyTranslationError(outcome.error, target));
    });
    // Another item may have become active since, and its id must then survive this finish.
    if (m_activeTranslation == itemId) {
        m_activeTranslation.reset();
        Q_EMIT activityChanged();
    }
    if (!outcome.ok) {
        // The log gets the technical description, while the row got the friendlier sentence above.
        DiagnosticLogger::shared().logError(QStringLiteral("translate"), outcome.error.description());
        return;
    }
    const StoreSettings& s = store.settings();
    if (!found || !s.aiFeaturesEnabled || !s.translateEnabled)
        return;
    const ClipboardItem result = resultItem(outcome.text, QStringLiteral("Translation \u00B7 ") + languageDisplayName(target),
                                            store.clock().now());
    store.insertToolResult(result);
    Q_EMIT actionConfirmed(result.id);
    log(QStringLiteral("TRANSLATE_SUCCESS"), {{QStringLiteral("target"), target},
                                              {QStringLiteral("length"), count(PerceivedText::length(outcome.text))}});
}

void ItemAiRequests::translateSnippet(const QUuid& snippetId, const QString& target,
                                      std::function<void(std::optional<PinnedSnippet>)> done)
{
    ClipboardManager& store = *m_services.store;
    // Reports "no snippet" from the event loop, so the caller's callback does not run before
    // translateSnippet has returned.
    auto nothing = [done] { QTimer::singleShot(0, [done] { done(std::nullopt); }); };
    // Offered only while something can translate.
    if (!translationAvailable()) {
        nothing();
        return;
    }
    std::optional<PinnedSnippet> source;
    for (const PinnedSnippet& s : store.pinnedItems())
        if (s.id == snippetId) {
            source = s;
            break;
        }
    if (!source) {
        nothing();
        return;
    }
    // Set before any translation starts, so both translate calls below pass no onActive callback.
    m_translatingSnippet = TranslatingSnippet{snippetId, target};
    Q_EMIT activityChanged();
    log(QStringLiteral("SNIPPET_TRANSLATE_START"), {{QStringLiteral("titleLen"), count(PerceivedText::length(source->title))},
                                                    {QStringLiteral("target"), target}});
    QPointer<ItemAiRequests> self(this);
    // Common exit for everything after the start. The running state is cleared before `done` is
    // called, and `done` is called even if this object is gone, so the caller still gets an
    // answer.
    auto stop = [self, done](std::optional<PinnedSnippet> result) {
        if (self) {
            self->m_translatingSnippet.reset();
            Q_EMIT self->activityChanged();
        }
        done(result);
    };
    // The callbacks keep this copy, so edits to the snippet during the translation do not mix into
    // the result.
    const PinnedSnippet snippet = *source;
    // Content and title are translated one after the other, each with its own detected language.
    // Without the content there is no new snippet, so its failure ends the work before the title
    // is tried.
    translate(snippet.content, m_services.translator->detectLanguageWithFallback(snippet.content, target), target,
              nullptr, [self, snippet, target, stop](const TranslationOutcome& content) {
                  if (!self) {
                      stop(std::nullopt);
                      return;
                  }
                  if (!content.ok) {
                      DiagnosticLogger::shared().logError(QStringLiteral("snippet_translate"), content.error.description());
                      stop(std::nullopt);
                      return;
                  }
                  self->translate(
                      snippet.title, self->m_services.translator->detectLanguageWithFallback(snippet.title, target),
                      target, nullptr, [self, snippet, target, content, stop](const TranslationOutcome& title) {
                          if (!self) {
                              stop(std::nullopt);
                              return;
                          }
                          // A failed title is not fatal. With "Greeting" as the title and "French"
                          // as the display name, the copy is called "Greeting (French)" and still
                          // has the translated content.
                          if (!title.ok)
                              log(QStringLiteral("SNIPPET_TRANSLATE_TITLE_FAILED"),
                                  {{QStringLiteral("error"), title.error.description()}});
                          ClipboardManager& store = *self->m_services.store;
                          const StoreSettings& s = store.settings();
                          // Checked after both translations, so switching the feature off at any
                          // point before this discards the copy.
                          if (!s.aiFeaturesEnabled || !s.translateEnabled) {
                              stop(std::nullopt);
                              return;
                          }
                          PinnedSnippet copy;
                          copy.id = QUuid::createUuid();
                          copy.title = (title.ok ? title.text : snippet.title) + QStringLiteral(" (")
                                       + languageDisplayName(target) + QLatin1Char(')');
                          copy.content = content.text;
                          copy.createdAt = store.clock().now();
                          copy.sortOrder = 0;
                          copy.color = snippet.color;
                          copy.useCount = 0;
                          copy.lastUsedAt.reset();
                          // The list is read now and not at the start, so pins added or removed
                          // during the translation are kept. The copy goes to the front, and the
                          // list must be set before it is saved.
                          QList<PinnedSnippet> list = store.pinnedItems();
                          list.prepend(copy);
                          store.setPinnedItems(list);
                          store.savePinnedItems();
                          log(QStringLiteral("SNIPPET_TRANSLATE_DONE"),
                              {{QStringLiteral("titleLen"), count(PerceivedText::length(copy.title))},
                               {QStringLiteral("len"), count(PerceivedText::length(copy.content))}});
                          stop(copy);
                      });
              });
}

} // namespace quorvane

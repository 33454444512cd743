/*
 * Probes the local model server, caches the result as a status and sends prompts to it. The first
 * status() call starts a probe; its answer sets the status and, when the settings name no model,
 * the name that ask() will send. classify() builds on ask(), and both read the server address
 * afresh through the settings function. Answers made without contacting the server are queued, so
 * callers can rely on their callback not running inside the call.
 */
#include "ai/LLMClassifier.h"

#include "ai/ModelEndpoint.h"
#include "ai/ModelReply.h"
#include "store/DiagnosticLogger.h"
#include "store/PerceivedText.h"

#include <QElapsedTimer>
#include <QPointer>

namespace quorvane {

namespace {

LLMClassifier*& sharedInstance()
{
    static LLMClassifier* instance = nullptr;
    return instance;
}

// Treats a missing tag and ":latest" as the same model, in both directions: "foo" matches
// "foo:latest" and the reverse. Other tags must be equal, so "foo" does not match "foo:7b".
bool listsModel(const QStringList& models, const QString& wanted)
{
    for (const QString& id : models)
        if (id == wanted || id == wanted + QStringLiteral(":latest") || wanted == id + QStringLiteral(":latest"))
            return true;
    return false;
}

} // namespace

LLMClassifier::LLMClassifier(ChatModelClient* client, std::function<ModelSettings()> settings,
                             const Timings& timings, QObject* parent)
    : QObject(parent), m_client(client), m_settings(std::move(settings)), m_timings(timings)
{
}

LLMClassifier::~LLMClassifier()
{
    // Cancels a probe that is still running, as nobody is left to take its answer.
    if (m_probe)
        m_probe();
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

LLMClassifier* LLMClassifier::shared() { return sharedInstance(); }
void LLMClassifier::setShared(LLMClassifier* classifier) { sharedInstance() = classifier; }

// Dereferencing the cache is valid because every path through refreshStatus() sets it when it was
// empty: to `notConfigured`, `unavailable` or `checking`.
LLMClassifier::Status LLMClassifier::status()
{
    if (!m_cached)
        refreshStatus();
    return *m_cached;
}

void LLMClassifier::setStatus(const Status& status)
{
    // The reason is part of the comparison, so `unavailable` with a new reason also counts as a
    // change. The cache is updated before the signal, so a slot that calls status() sees the new
    // value.
    const bool changed = !m_cached || *m_cached != status;
    m_cached = status;
    if (changed)
        Q_EMIT statusChanged();
}

void LLMClassifier::refreshStatus()
{
    // At most one probe is kept at a time; a new one replaces the old, whose settings may be out
    // of date.
    if (m_probe) {
        m_probe();
        m_probe = nullptr;
    }
    const ModelSettings settings = m_settings ? m_settings() : ModelSettings{};
    if (settings.baseUrl.trimmed().isEmpty()) {
        setStatus({Status::Kind::notConfigured, {}});
        return;
    }
    QString why;
    const std::optional<QUrl> base = ModelEndpoint::parse(settings.baseUrl, &why);
    if (!base) {
        setStatus({Status::Kind::unavailable, why});
        return;
    }
    // A model known to be available keeps that status during a new probe, so features do not
    // switch off for the length of each check.
    if (!m_cached || m_cached->kind != Status::Kind::available)
        setStatus({Status::Kind::checking, {}});
    // Second guard beside the cancel call: an answer carrying serial 1 is ignored once probe 2 has
    // started.
    const quint64 serial = ++m_probeSerial;
    const QString wanted = settings.model.trimmed();
    QPointer<LLMClassifier> self(this);
    m_probe = m_client->listModels(*base, m_timings.probeMs, [self, serial, wanted](ModelListing listing) {
        if (!self || serial != self->m_probeSerial)
            return;
        // Cleared before the status is set, so isProbing() is already false for slots of
        // statusChanged. The model name is also stored first, ready for a request made from such a
        // slot.
        self->m_probe = nullptr;
        // With no name set and an empty list, value(0) yields an empty string instead of failing.
        self->m_resolvedModel = wanted.isEmpty() ? listing.models.value(0) : wanted;
        self->setStatus(statusFor(listing, wanted));
    });
}

LLMClassifier::Status LLMClassifier::statusFor(const ModelListing& listing, const QString& wantedModel)
{
    switch (listing.outcome) {
    case ModelListing::Outcome::loading:
        return {Status::Kind::modelNotReady, {}};
    case ModelListing::Outcome::failed:
        // The reason ends up in a sentence shown to the user, so it must not be empty. A failure
        // without text reads "Local model not available (no answer)."
        return {Status::Kind::unavailable, listing.error.isEmpty() ? QStringLiteral("no answer") : listing.error};
    case ModelListing::Outcome::listed:
        break;
    }
    // No name set: whatever the server serves first is used.
    if (wantedModel.isEmpty())
        return listing.models.isEmpty() ? Status{Status::Kind::modelNotReady, {}} : Status{Status::Kind::available, {}};
    return listsModel(listing.models, wantedModel) ? Status{Status::Kind::available, {}}
                                                   : Status{Status::Kind::modelNotReady, {}};
}

QString LLMClassifier::statusLabel(const Status& status)
{
    switch (status.kind) {
    case Status::Kind::available:
        return QStringLiteral("The local model is on. Address detection is active.");
    case Status::Kind::checking:
        return QStringLiteral("Checking the local model\u2026");
    case Status::Kind::notConfigured:
        return QStringLiteral("Pattern-matching only. Set up a local model below to add address detection.");
    case Status::Kind::modelNotReady:
        return QStringLiteral(
            "The local model server is up but the model is not ready yet. Address detection will be available "
            "once it has loaded.");
    case Status::Kind::unavailable:
        return QStringLiteral("Pattern-matching only. Local model not available (") + status.reason
               + QStringLiteral(").");
    }
    return {};
}

ChatModelClient::Cancel LLMClassifier::ask(const QString& prompt, int timeoutMs,
                                           std::function<void(ChatCompletion)> done)
{
    const ModelSettings settings = m_settings ? m_settings() : ModelSettings{};
    QString why;
    const std::optional<QUrl> base = ModelEndpoint::parse(settings.baseUrl, &why);
    // An address that cannot be parsed is reported as a failed reply through the event loop. The
    // shared flag lets the returned cancel function stop that queued reply, just as it would a
    // real request.
    if (!base) {
        QPointer<LLMClassifier> self(this);
        auto cancelled = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            this,
            [done, why, cancelled] {
                if (!*cancelled)
                    done({false, {}, why, false});
            },
            Qt::QueuedConnection);
        return [cancelled] { *cancelled = true; };
    }
    // A name in the settings wins; otherwise the first model from the latest probe is used, which
    // is empty until a probe has answered.
    const QString model = settings.model.trimmed().isEmpty() ? m_resolvedModel : settings.model.trimmed();
    return m_client->complete(*base, model, prompt, timeoutMs, [done](ChatCompletion reply) {
        // Reasoning is stripped from successful replies alone; failures pass through unchanged.
        if (reply.ok)
            reply.text = stripThinking(reply.text);
        done(reply);
    });
}

// Sends at most the first 500 characters of the trimmed text, so a text of 2000 characters costs
// no more than one of 500.
QString LLMClassifier::classifyPrompt(const QString& text)
{
    return QStringLiteral("Classify the following clipboard text into exactly one category:\n"
                          "- address (a postal address: street, city, postal code)\n"
                          "- other (anything else)\n\n"
                          "Reply with only the single category name, lowercase.\n\nText:\n")
           + PerceivedText::left(text.trimmed(), classifyPromptChars);
}

void LLMClassifier::classify(const QString& text, QObject* context,
                             std::function<void(std::optional<ItemCategory>)> done)
{
    const QString trimmed = text.trimmed();
    // Counted as a reader counts characters: an emoji is one, not two.
    if (PerceivedText::length(trimmed) < classifyMinimumLength) {
        // Queued on the context object, so the callback is dropped if that object is destroyed
        // first. The limit is inclusive: 19 characters give no category, 20 are sent to the model.
        QMetaObject::invokeMethod(context, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QPointer<QObject> guard(context);
    ask(classifyPrompt(trimmed), m_timings.classifyMs, [guard, done, clock](const ChatCompletion& reply) {
        const QString ms = QString::number(clock->elapsed());
        std::optional<ItemCategory> result;
        if (reply.ok) {
            // The whole reply must be the one word. "Address" followed by a newline counts, while
            // "address." or a full sentence is taken as "other".
            const bool address = reply.text.trimmed().toLower() == QStringLiteral("address");
            DiagnosticLogger::shared().log(QStringLiteral("LLM_CLASSIFY"),
                                           {{QStringLiteral("ms"), ms},
                                            {QStringLiteral("result"), address ? QStringLiteral("address")
                                                                               : QStringLiteral("other")}});
            if (address)
                result = ItemCategory::address;
        } else {
            DiagnosticLogger::shared().log(QStringLiteral("LLM_CLASSIFY"),
                                           {{QStringLiteral("ms"), ms}, {QStringLiteral("result"), QStringLiteral("error")}});
            DiagnosticLogger::shared().logError(QStringLiteral("llm_classify"),
                                                reply.timedOut ? QStringLiteral("timed out") : reply.error);
        }
        // The outcome is logged in any case, but the caller is told only if its context object
        // still exists.
        if (guard)
            done(result);
    });
}

} // namespace quorvane

/*
 * Chooses what translates a language pair and runs it: an Apertium process when an installed mode
 * covers the pair, otherwise a prompt to the local model. A request goes through engineFor(),
 * which lists the modes first when they are not known; resolve() then builds an engine or fills in
 * the error. Listings share the mode list, a queue of waiting callbacks and a serial number that
 * ties each answer to its listing. prepare() looks at both engines again before it asks for the
 * pair.
 */
#include "ai/TranslationEngines.h"

#include "ai/ApertiumPairs.h"
#include "ai/LLMClassifier.h"
#include "ai/LanguageNames.h"
#include "platform/ProcessRunner.h"

#include <QPointer>
#include <QTimer>

namespace quorvane {

namespace {

TranslationEngines*& sharedInstance()
{
    static TranslationEngines* instance = nullptr;
    return instance;
}

// Apertium: the text on standard input. Starting its pipeline of
// programs takes far longer than translating a paragraph, so a text's
// paragraphs go in one process, kept apart by a line of their own.
class ApertiumEngine : public TranslationEngine {
public:
    // The runner is kept as a plain pointer and used at each later call, so it must outlive the
    // engine.
    ApertiumEngine(ProcessRunner* runner, QString program, QString mode)
        : m_runner(runner), m_program(std::move(program)), m_mode(std::move(mode))
    {
    }
    QString name() const override { return QStringLiteral("apertium"); }

    // Between blank lines, a sign that is no word: Apertium passes it on
    // as it is and never joins the sentences on either side of it.
    static QString separator() { return QStringLiteral("\n\n\u2042\n\n"); }

    Cancel translate(const QString& paragraph, int timeoutMs, std::function<void(TranslationOutcome)> done) override
    {
        return run(paragraph, timeoutMs, std::move(done));
    }

    bool translatesTogether() const override { return true; }

    Cancel translateTogether(const QStringList& pieces, int timeoutMs, std::function<void(Together)> done) override
    {
        // Three pieces are joined by two separators, and a faithful answer splits into three texts
        // again.
        const QString text = pieces.join(separator());
        const qsizetype count = pieces.size();
        return run(text, timeoutMs, [count, done = std::move(done)](const TranslationOutcome& outcome) {
            if (!outcome.ok) {
                done({outcome, std::nullopt});
                return;
            }
            // If a piece held the separator itself, three pieces would come back as four texts and
            // none could be matched to its piece. The outcome then stays ok but carries no texts.
            const QStringList texts = outcome.text.split(separator());
            done({outcome, texts.size() == count ? std::optional<QStringList>(texts) : std::nullopt});
        });
    }

private:
    Cancel run(const QString& text, int timeoutMs, std::function<void(TranslationOutcome)> done)
    {
        // Tells a newline added at the end of the output from one the text had: for "Hello" an
        // answer of "Hola\n" becomes "Hola", while for "Hello\n" it is left alone.
        const bool endsWithNewline = text.endsWith(QLatin1Char('\n'));
        // -u: unknown words as they are, without Apertium's "*" marks.
        return m_runner->run(m_program, {QStringLiteral("-u"), m_mode}, text.toUtf8(), timeoutMs,
                             [done, endsWithNewline](const ProcessResult& result) {
                                 if (result.timedOut) {
                                     done(TranslationOutcome::failure(TranslationError::timedOut()));
                                     return;
                                 }
                                 if (!result.started) {
                                     done(TranslationOutcome::failure(TranslationError::underlying(
                                         QStringLiteral("The apertium program could not be started."))));
                                     return;
                                 }
                                 if (result.crashed || result.exitCode != 0) {
                                     // Only the first line of standard error goes into the
                                     // message, cut to 200 characters. The exit code goes along as
                                     // the error's code, which TranslationRetry compares with its
                                     // own numbers.
                                     const QString why = QString::fromUtf8(result.standardError)
                                                             .section(QLatin1Char('\n'), 0, 0)
                                                             .trimmed()
                                                             .left(200);
                                     done(TranslationOutcome::failure(TranslationError::underlying(
                                         QStringLiteral("Apertium failed") + (why.isEmpty() ? QString()
                                                                                              : QStringLiteral(": ") + why),
                                         result.exitCode)));
                                     return;
                                 }
                                 QString text = QString::fromUtf8(result.standardOutput);
                                 if (!endsWithNewline && text.endsWith(QLatin1Char('\n')))
                                     text.chop(1);
                                 done(TranslationOutcome::success(text));
                             });
    }

    ProcessRunner* m_runner;
    QString m_program;
    QString m_mode;
};

// The local model with a fixed translation prompt.
class ModelEngine : public TranslationEngine {
public:
    ModelEngine(LLMClassifier* model, QString sourceName, QString targetName)
        : m_model(model), m_sourceName(std::move(sourceName)), m_targetName(std::move(targetName))
    {
    }
    QString name() const override { return QStringLiteral("model"); }

    Cancel translate(const QString& paragraph, int timeoutMs, std::function<void(TranslationOutcome)> done) override
    {
        // The model may have been destroyed since this engine was handed out. The failure is
        // posted, not called directly, so `done` does not run before translate() has returned.
        QPointer<LLMClassifier> model(m_model);
        if (!model) {
            QTimer::singleShot(0, [done] {
                done(TranslationOutcome::failure(TranslationError::underlying(QStringLiteral("The local model is not available."))));
            });
            return [] {};
        }
        return model->ask(TranslationEngines::modelPrompt(m_sourceName, m_targetName, paragraph), timeoutMs,
                          [done](const ChatCompletion& reply) {
                              if (reply.timedOut) {
                                  done(TranslationOutcome::failure(TranslationError::timedOut()));
                                  return;
                              }
                              if (!reply.ok) {
                                  done(TranslationOutcome::failure(TranslationError::underlying(
                                      QStringLiteral("The local model could not translate: ") + reply.error)));
                                  return;
                              }
                              done(TranslationOutcome::success(reply.text.trimmed()));
                          });
    }

private:
    QPointer<LLMClassifier> m_model;
    QString m_sourceName;
    QString m_targetName;
};

} // namespace

TranslationEngine::Cancel TranslationEngine::translateTogether(const QStringList&, int,
                                                               std::function<void(Together)> done)
{
    // Not taken together: the caller sends the pieces one at a time.
    QTimer::singleShot(0, [done] { done({TranslationOutcome::success(QString()), std::nullopt}); });
    return [] {};
}

// The model may be null, and then only Apertium can serve. Its status changes are passed on
// because isAvailable() depends on the model as well as on the mode list.
TranslationEngines::TranslationEngines(ProcessRunner* runner, LLMClassifier* model,
                                       std::function<QString()> apertiumProgram, QObject* parent)
    : QObject(parent), m_runner(runner), m_model(model), m_apertiumProgram(std::move(apertiumProgram))
{
    if (m_model)
        connect(m_model, &LLMClassifier::statusChanged, this, &TranslationEngines::availabilityChanged);
}

// Clears the shared pointer only if it is this object, so destroying another instance leaves the
// registered one in place.
TranslationEngines::~TranslationEngines()
{
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

TranslationEngines* TranslationEngines::shared() { return sharedInstance(); }
void TranslationEngines::setShared(TranslationEngines* engines) { sharedInstance() = engines; }

// The setting is read at each call, so a changed one counts from the next lookup. Calling an empty
// std::function would throw, hence the test; a setting of only spaces falls back to "apertium".
QString TranslationEngines::program() const
{
    const QString configured = m_apertiumProgram ? m_apertiumProgram().trimmed() : QString();
    return m_runner->findProgram(configured.isEmpty() ? QStringLiteral("apertium") : configured);
}

// Callers share one listing: `done` is queued first, and while a listing runs the call ends there,
// because `finish` serves the whole queue.
void TranslationEngines::refresh(std::function<void()> done)
{
    if (done)
        m_waiting.push_back(std::move(done));
    if (m_listing)
        return;
    const QString path = program();
    // With listing 4 running, reset() moves the counter to 5 and the next refresh() to 6, so a
    // late answer from 4 no longer matches and is dropped.
    const quint64 serial = ++m_listingSerial;
    QPointer<TranslationEngines> self(this);
    auto finish = [self, serial](const QStringList& modes, const QString& problem) {
        if (!self || serial != self->m_listingSerial)
            return;
        // Read before the new modes are stored, or the comparison below would see no change.
        const bool wasAvailable = self->isAvailable();
        const bool problemChanged = self->m_apertiumProblem != problem;
        self->m_apertiumProblem = problem;
        self->m_modes = modes;
        // Set even when the listing failed or found nothing; otherwise engineFor() would start
        // another listing at each request.
        self->m_modesKnown = true;
        self->m_listing = false;
        self->m_cancelListing = nullptr;
        // The queue is moved out, with m_listing already cleared, before anyone is called. A
        // callback may call refresh() again, which adds to m_waiting, and a loop over the member
        // itself would break when it grows.
        auto waiting = std::move(self->m_waiting);
        self->m_waiting.clear();
        if (wasAvailable != self->isAvailable() || problemChanged)
            Q_EMIT self->availabilityChanged();
        for (auto& w : waiting)
            w();
    };
    m_listing = true;
    // Having no program counts as an empty list, not as a problem. The answer is queued so that
    // `done` runs after refresh() has returned.
    if (path.isEmpty()) {
        QMetaObject::invokeMethod(this, [finish] { finish({}, {}); }, Qt::QueuedConnection);
        return;
    }
    m_cancelListing = m_runner->run(path, {QStringLiteral("-l")}, {}, listingTimeoutMs,
                                    [finish](const ProcessResult& result) {
                                        if (result.timedOut)
                                            finish({}, QStringLiteral("Apertium did not list its language pairs "
                                                                      "within %1 seconds.")
                                                           .arg(listingTimeoutMs / 1000));
                                        else
                                            finish(result.started ? ApertiumPairs::parseModeList(result.standardOutput)
                                                                  : QStringList(),
                                                   {});
                                    });
}

bool TranslationEngines::isAvailable() const
{
    return !m_modes.isEmpty() || (m_model && m_model->isAvailable());
}

void TranslationEngines::reset()
{
    // A listing that hangs is given up (its program killed); whoever still
    // waits for one is served by the next.
    if (m_listing) {
        // Raised before the cancel, so even an answer given from within the cancel call would be
        // stale. m_waiting is left alone, which is how its callbacks reach the next listing.
        ++m_listingSerial;
        if (m_cancelListing)
            m_cancelListing();
        m_cancelListing = nullptr;
        m_listing = false;
    }
    // m_modes keeps the old list until a new one replaces it, so isAvailable() and pairState() go
    // on answering from it.
    m_modesKnown = false;
}

// `error` must not be null; it is written only when no engine is returned.
std::shared_ptr<TranslationEngine> TranslationEngines::resolve(const std::optional<QString>& source,
                                                               const QString& target,
                                                               std::optional<TranslationError>* error) const
{
    // Apertium needs a named source, so an unknown one goes straight to the model. The program is
    // looked up again, as it may have gone since the listing; an empty path also falls through to
    // the model.
    if (source) {
        if (const std::optional<QString> mode = ApertiumPairs::modeFor(*source, target, m_modes)) {
            const QString path = program();
            if (!path.isEmpty())
                return std::make_shared<ApertiumEngine>(m_runner, path, *mode);
        }
    }
    if (m_model && m_model->isAvailable())
        return std::make_shared<ModelEngine>(m_model, source ? languageDisplayName(*source) : QString(),
                                             languageDisplayName(target));
    // A model that is set up but silent is not a language to install: the
    // user is told what is wrong with the model instead.
    if (const std::optional<TranslationError> problem = modelProblem()) {
        *error = *problem;
        return nullptr;
    }
    // The package is filled in only for a known source and stays empty when packageFor() has none,
    // which later decides the wording shown to the user.
    TranslationError e;
    e.kind = TranslationError::Kind::unsupportedPair;
    e.sourceName = source ? languageDisplayName(*source) : QStringLiteral("this language");
    e.targetName = languageDisplayName(target);
    if (source)
        e.package = ApertiumPairs::packageFor(*source, target).value_or(QString());
    *error = e;
    return nullptr;
}

TranslationEngines::Cancel TranslationEngines::engineFor(
    const std::optional<QString>& source, const QString& target,
    std::function<void(std::shared_ptr<TranslationEngine>, std::optional<TranslationError>)> done)
{
    auto cancelled = std::make_shared<bool>(false);
    QPointer<TranslationEngines> self(this);
    auto answer = [self, source, target, done, cancelled] {
        if (!self || *cancelled)
            return;
        std::optional<TranslationError> error;
        std::shared_ptr<TranslationEngine> engine = self->resolve(source, target, &error);
        done(engine, error);
    };
    // Known modes are answered through a queued call, so the caller holds its Cancel before `done`
    // can run.
    if (m_modesKnown)
        QMetaObject::invokeMethod(this, answer, Qt::QueuedConnection);
    else
        refresh(answer);
    // Only this request is withdrawn; the listing goes on, since others may be waiting for it.
    return [cancelled] { *cancelled = true; };
}

TranslationEngines::Cancel TranslationEngines::prepare(const std::optional<QString>& source, const QString& target,
                                                       std::function<void(std::optional<TranslationError>)> done)
{
    if (m_model)
        m_model->refreshStatus();
    m_modesKnown = false;
    auto cancelled = std::make_shared<bool>(false);
    // The inner Cancel does not exist until `ask` has run, so it lives in a shared holder that the
    // returned Cancel looks into when it is called.
    auto inner = std::make_shared<Cancel>();
    QPointer<TranslationEngines> self(this);
    auto ask = [self, source, target, done, cancelled, inner] {
        if (!self || *cancelled)
            return;
        *inner = self->engineFor(source, target,
                                 [done](std::shared_ptr<TranslationEngine>, std::optional<TranslationError> error) {
                                     done(error);
                                 });
    };
    // The model's answer to the new probe decides as much as the pairs do.
    if (m_model && m_model->status().kind == LLMClassifier::Status::Kind::checking) {
        // The lambda must disconnect itself but is made before connect() returns the handle, so
        // the handle sits in a shared pointer. Changes that still say "checking" are passed over;
        // the first other one disconnects and asks, so the question is put once.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(m_model, &LLMClassifier::statusChanged, this, [connection, ask, self] {
            if (self && self->m_model->status().kind == LLMClassifier::Status::Kind::checking)
                return;
            QObject::disconnect(*connection);
            ask();
        });
    } else {
        ask();
    }
    return [cancelled, inner] {
        *cancelled = true;
        if (*inner)
            (*inner)();
    };
}

std::optional<TranslationError> TranslationEngines::modelProblem() const
{
    if (!m_model)
        return std::nullopt;
    const LLMClassifier::Status status = m_model->status();
    switch (status.kind) {
    case LLMClassifier::Status::Kind::unavailable:
        return TranslationError::modelNoAnswer(status.reason);
    case LLMClassifier::Status::Kind::modelNotReady:
        return TranslationError::modelNotReady();
    case LLMClassifier::Status::Kind::available:
    case LLMClassifier::Status::Kind::checking:
    case LLMClassifier::Status::Kind::notConfigured:
        break;
    }
    return std::nullopt;
}

TranslationEngines::PairState TranslationEngines::pairState(const QString& source, const QString& target) const
{
    if (ApertiumPairs::modeFor(source, target, m_modes))
        return PairState::installed;
    // An available model makes every pair count as installed, so a package is suggested only when
    // nothing serves the pair now.
    if (m_model && m_model->isAvailable())
        return PairState::installed;
    if (ApertiumPairs::packageFor(source, target))
        return PairState::supported;
    return PairState::unsupported;
}

// With "French" and "German" this begins "Translate the following text from French into German.";
// an empty source name, which resolve() passes for an unknown language, leaves out the "from"
// part.
QString TranslationEngines::modelPrompt(const QString& sourceName, const QString& targetName, const QString& text)
{
    const QString from = sourceName.isEmpty() ? QString() : QStringLiteral(" from ") + sourceName;
    return QStringLiteral("Translate the following text") + from + QStringLiteral(" into ") + targetName
           + QStringLiteral(". Keep its meaning, tone, formatting and line breaks. Output only the translation, "
                            "with no preamble, notes or quotation marks.\n\nText:\n")
           + text;
}

} // namespace quorvane

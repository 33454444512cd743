#include "ai/TranslationAnchor.h"

#include "ai/TranslationEngines.h"
#include "store/DiagnosticLogger.h"
#include "store/PerceivedText.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace quorvane {

namespace {

TranslationAnchor*& sharedInstance()
{
    static TranslationAnchor* instance = nullptr;
    return instance;
}

void logEvent(const char* name, const LogDetails& details = {})
{
    DiagnosticLogger::shared().log(QString::fromLatin1(name), details);
}

// One-shot switch between two parties racing to finish one wait: only
// the first to take it goes on.
struct Gate {
    bool resolved = false;
    bool take()
    {
        if (resolved)
            return false;
        resolved = true;
        return true;
    }
};

// The answer's side of a request: it takes the gate and stops the timer.
// It holds nothing of the cancel, which the engine's call holds in turn
// (with this answer in it): a cycle that would keep both for good.
struct EngineAnswer {
    std::shared_ptr<Gate> gate;
    QTimer* timer = nullptr;

    // False when the limit came first.
    bool wins() const
    {
        if (!gate->take())
            return false;
        timer->stop();
        timer->deleteLater();
        return true;
    }
};

// One call to the engine racing its time limit: whichever of the answer
// and the limit comes first goes on; the answer stops the timer.
struct EngineRequest {
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    QTimer* timer = nullptr;
    std::shared_ptr<TranslationEngine::Cancel> cancel = std::make_shared<TranslationEngine::Cancel>();

    // `finish` ends the whole run with the outcome it is given.
    EngineRequest(QObject* owner, std::function<void(const TranslationOutcome&)> finish) : timer(new QTimer(owner))
    {
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, owner,
                         [gate = gate, timer = timer, cancel = cancel, finish = std::move(finish)] {
                             if (!gate->take())
                                 return;
                             timer->deleteLater();
                             logEvent("TX_CHUNK_TIMEOUT");
                             // Withdrawn: the process is killed, the request aborted.
                             if (*cancel)
                                 (*cancel)();
                             finish(TranslationOutcome::failure(TranslationError::timedOut()));
                         });
    }
    // What the engine's answer carries.
    EngineAnswer answer() const { return {gate, timer}; }
};

// Ends a run once: its step is dropped so nothing pending goes on.
template <typename Run>
std::function<void(const TranslationOutcome&)> runFinisher(const std::shared_ptr<Run>& run)
{
    return [run](const TranslationOutcome& outcome) {
        auto done = std::move(run->done);
        run->step = nullptr;
        done(outcome);
    };
}

} // namespace

TranslationAnchor::TranslationAnchor(TranslationEngines* engines, const Timings& timings, QObject* parent)
    : QObject(parent), m_engines(engines), m_timings(timings)
{
}

TranslationAnchor::~TranslationAnchor()
{
    *m_alive = false;
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

TranslationAnchor* TranslationAnchor::shared() { return sharedInstance(); }
void TranslationAnchor::setShared(TranslationAnchor* anchor) { sharedInstance() = anchor; }

QStringList TranslationAnchor::splitParagraphs(const QString& text)
{
    return text.split(QStringLiteral("\n\n"), Qt::KeepEmptyParts);
}

QString TranslationAnchor::joinParagraphs(const QStringList& paragraphs) { return paragraphs.join(QStringLiteral("\n\n")); }

void TranslationAnchor::enqueue(Operation operation)
{
    m_queue.push_back(std::move(operation));
    if (!m_running)
        startNext();
}

void TranslationAnchor::startNext()
{
    if (m_running || m_queue.empty())
        return;
    m_running = true;
    auto begin = [this] {
        Operation operation = std::move(m_queue.front());
        m_queue.pop_front();
        m_hadOperation = true;
        if (operation.onActive)
            operation.onActive();
        std::weak_ptr<bool> alive = m_alive;
        operation.run([this, alive] {
            if (alive.expired())
                return;
            // The next operation starts on a later turn, after its pause.
            m_running = false;
            startNext();
        });
    };
    // Every operation but the process's first waits its pause, however
    // long ago the previous one ended.
    if (m_hadOperation)
        QTimer::singleShot(m_timings.pauseMs, this, begin);
    else
        QMetaObject::invokeMethod(this, begin, Qt::QueuedConnection);
}

void TranslationAnchor::translate(const QString& text, const std::optional<QString>& source, const QString& target,
                                  std::function<void()> onActive, std::function<void(TranslationOutcome)> done)
{
    enqueue({std::move(onActive), [this, text, source, target, done](std::function<void()> finished) {
                 runTranslation(text, source, target, [done, finished](const TranslationOutcome& outcome) {
                     finished();
                     done(outcome);
                 });
             }});
}

void TranslationAnchor::prepareModels(const std::optional<QString>& source, const QString& target,
                                      std::function<void(std::optional<TranslationError>)> done)
{
    enqueue({nullptr, [this, source, target, done](std::function<void()> finished) {
                 waitForEngine(source, target, true,
                               [done, finished](std::shared_ptr<TranslationEngine>, std::optional<TranslationError> error) {
                                   finished();
                                   done(error);
                               });
             }});
}

void TranslationAnchor::runTranslation(const QString& text, const std::optional<QString>& source,
                                       const QString& target, std::function<void(TranslationOutcome)> done)
{
    logEvent("TX_WAIT_SESSION", {{QStringLiteral("target"), target}});
    QPointer<TranslationAnchor> self(this);
    waitForEngine(source, target, false,
                  [self, text, target, done](std::shared_ptr<TranslationEngine> engine,
                                             std::optional<TranslationError> error) {
                      if (!self)
                          return;
                      if (!engine) {
                          done(TranslationOutcome::failure(error.value_or(TranslationError::notSetUp())));
                          return;
                      }
                      logEvent("TX_SESSION_GOT", {{QStringLiteral("target"), target}});
                      self->translateChunked(engine, text, done);
                  });
}

void TranslationAnchor::waitForEngine(
    const std::optional<QString>& source, const QString& target, bool preparing,
    std::function<void(std::shared_ptr<TranslationEngine>, std::optional<TranslationError>)> done)
{
    auto gate = std::make_shared<Gate>();
    auto cancel = std::make_shared<TranslationEngines::Cancel>();
    auto timer = new QTimer(this);
    timer->setSingleShot(true);
    QPointer<TranslationAnchor> self(this);
    auto handOff = [gate, timer, done](std::shared_ptr<TranslationEngine> engine, std::optional<TranslationError> error) {
        if (!gate->take())
            return;
        timer->stop();
        timer->deleteLater();
        logEvent("TX_HOST_HANDOFF");
        done(engine, error);
    };
    connect(timer, &QTimer::timeout, this, [self, gate, cancel, timer, done] {
        if (!gate->take())
            return;
        timer->deleteLater();
        logEvent("TX_SESSION_TIMEOUT");
        if (*cancel)
            (*cancel)();
        // Whatever held the engines up is looked at afresh next time.
        logEvent("TX_HOST_RESET");
        if (self)
            self->m_engines->reset();
        done(nullptr, TranslationError::timedOut());
    });
    timer->start(preparing ? m_timings.prepareWaitMs : m_timings.sessionWaitMs);
    if (preparing)
        *cancel = m_engines->prepare(source, target, [handOff](std::optional<TranslationError> error) {
            handOff(nullptr, error);
        });
    else
        *cancel = m_engines->engineFor(source, target, handOff);
}

QString TranslationAnchor::keepLowerStart(const QString& source, const QString& translated)
{
    const auto firstLetter = [](const QString& text) {
        return std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }) - text.cbegin();
    };
    const qsizetype from = firstLetter(source);
    const qsizetype to = firstLetter(translated);
    if (from >= source.size() || to >= translated.size() || !source.at(from).isLower() || !translated.at(to).isUpper())
        return translated;
    // A capital followed by another is an acronym, not a sentence's start.
    if (to + 1 < translated.size() && translated.at(to + 1).isUpper())
        return translated;
    QString out = translated;
    out[to] = out.at(to).toLower();
    return out;
}

QList<TranslationSpans::Piece> TranslationAnchor::pieces(const QString& text)
{
    QList<TranslationSpans::Piece> out;
    auto keep = [&out](const QString& part) {
        if (part.isEmpty())
            return;
        if (!out.isEmpty() && !out.last().translate)
            out.last().text += part;
        else
            out.append({part, false});
    };
    for (const TranslationSpans::Piece& span : TranslationSpans::split(text)) {
        if (!span.translate) {
            keep(span.text);
            continue;
        }
        const QStringList paragraphs = splitParagraphs(span.text);
        for (qsizetype p = 0; p < paragraphs.size(); ++p) {
            if (p > 0)
                keep(QStringLiteral("\n\n"));
            // The white space around the words stays where it is: an engine
            // may drop it, and it joins the words to what is kept beside them.
            const QString& paragraph = paragraphs.at(p);
            qsizetype first = 0;
            qsizetype last = paragraph.size();
            while (first < last && paragraph.at(first).isSpace())
                ++first;
            while (last > first && paragraph.at(last - 1).isSpace())
                --last;
            const QString words = paragraph.mid(first, last - first);
            const bool hasLetters = std::any_of(words.cbegin(), words.cend(), [](QChar c) { return c.isLetter(); });
            keep(paragraph.left(first));
            if (hasLetters)
                out.append({words, true});
            else
                keep(words);
            keep(paragraph.mid(last));
        }
    }
    return out;
}

void TranslationAnchor::translateChunked(std::shared_ptr<TranslationEngine> engine, const QString& text,
                                         std::function<void(TranslationOutcome)> done)
{
    struct Run {
        std::shared_ptr<TranslationEngine> engine;
        QList<TranslationSpans::Piece> pieces;
        QStringList results;
        QElapsedTimer clock;
        std::function<void(TranslationOutcome)> done;
        std::function<void(int)> step;
    };
    auto run = std::make_shared<Run>();
    run->engine = std::move(engine);
    run->pieces = pieces(text);
    run->results.reserve(run->pieces.size());
    run->done = std::move(done);
    run->clock.start();
    QPointer<TranslationAnchor> self(this);
    std::weak_ptr<Run> weak = run;
    // The step holds the run only weakly; each pending call holds it strongly.
    run->step = [self, weak](int index) {
        std::shared_ptr<Run> run = weak.lock();
        if (!run || !self)
            return;
        auto finish = runFinisher(run);
        // What is kept goes straight into the result.
        while (index < run->pieces.size() && !run->pieces.at(index).translate)
            run->results.append(run->pieces.at(index++).text);
        if (index >= run->pieces.size()) {
            finish(TranslationOutcome::success(run->results.join(QString())));
            return;
        }
        // The whole text's limit is checked before every paragraph, so a
        // slow text stops at once instead of translating on to its end.
        if (run->clock.elapsed() >= self->m_timings.overallMs) {
            finish(TranslationOutcome::failure(TranslationError::timedOut()));
            return;
        }
        const QString piece = run->pieces.at(index).text;
        logEvent("TX_CHUNK_START", {{QStringLiteral("len"), QString::number(PerceivedText::length(piece))}});
        const EngineRequest request(self, finish);
        *request.cancel = run->engine->translate(
            piece, self->m_timings.paragraphMs,
            [run, answer = request.answer(), index, finish](const TranslationOutcome& outcome) {
                if (!answer.wins())
                    return;
                if (!outcome.ok) {
                    logEvent("TX_CHUNK_ERROR", {{QStringLiteral("err"), outcome.error.description()}});
                    finish(outcome.error.kind == TranslationError::Kind::underlying
                               ? outcome
                               : TranslationOutcome::failure(outcome.error));
                    return;
                }
                logEvent("TX_CHUNK_DONE", {{QStringLiteral("len"), QString::number(PerceivedText::length(outcome.text))}});
                run->results.append(keepLowerStart(run->pieces.at(index).text, outcome.text));
                if (run->step)
                    run->step(index + 1);
            });
        request.timer->start(self->m_timings.paragraphMs);
    };

    QList<qsizetype> translated;
    for (qsizetype i = 0; i < run->pieces.size(); ++i)
        if (run->pieces.at(i).translate)
            translated.append(i);
    if (!run->engine->translatesTogether() || translated.size() < 2) {
        run->step(0);
        return;
    }
    QStringList texts;
    for (qsizetype i : translated) {
        texts.append(run->pieces.at(i).text);
        logEvent("TX_CHUNK_START", {{QStringLiteral("len"), QString::number(PerceivedText::length(texts.last()))}});
    }
    auto finish = runFinisher(run);
    const EngineRequest request(this, finish);
    // Each piece has its own limit, so the pieces together have as many;
    // the whole text's limit holds over all of them.
    const qint64 limit = std::min<qint64>(qint64(m_timings.paragraphMs) * translated.size(), m_timings.overallMs);
    *request.cancel = run->engine->translateTogether(
        texts, int(limit), [run, answer = request.answer(), finish](const TranslationEngine::Together& together) {
            if (!answer.wins())
                return;
            if (!together.outcome.ok) {
                logEvent("TX_CHUNK_ERROR", {{QStringLiteral("err"), together.outcome.error.description()}});
                finish(together.outcome);
                return;
            }
            if (!together.texts) {
                // The engine lost the bounds between the pieces: one at a time.
                logEvent("TX_CHUNKS_APART");
                if (run->step)
                    run->step(0);
                return;
            }
            QStringList results;
            for (qsizetype i = 0, next = 0; i < run->pieces.size(); ++i) {
                if (!run->pieces.at(i).translate) {
                    results.append(run->pieces.at(i).text);
                    continue;
                }
                const QString& text = together.texts->at(next++);
                logEvent("TX_CHUNK_DONE", {{QStringLiteral("len"), QString::number(PerceivedText::length(text))}});
                results.append(keepLowerStart(run->pieces.at(i).text, text));
            }
            finish(TranslationOutcome::success(results.join(QString())));
        });
    request.timer->start(int(limit));
}

} // namespace quorvane

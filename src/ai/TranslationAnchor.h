#pragma once

#include "ai/TranslationError.h"
#include "ai/TranslationSpans.h"

#include <QObject>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class TranslationEngine;
class TranslationEngines;

// The one door to the translation engines. Operations run one at a time,
// in call order, each but the first starting a short pause after the one
// before it ended; each first obtains the engine for its language pair
// (within a time limit, after which the engines are looked up afresh),
// then translates the text paragraph by paragraph, every paragraph and
// the whole text within their own limits. The addresses, paths and code
// in a paragraph never reach the engine: the words between them go one
// piece at a time (or all in one call, to an engine that takes them
// together), and what was kept is put back in place. A piece that runs
// out of time is withdrawn: its process is killed or its request aborted.
class TranslationAnchor : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int pauseMs = 150;          // between one operation's end and the next one's start
        int sessionWaitMs = 10000;  // obtaining the engine for a translation
        int prepareWaitMs = 30000;  // obtaining it for a preparation
        int paragraphMs = 20000;    // one paragraph
        int overallMs = 60000;      // all paragraphs of one text
    };

    TranslationAnchor(TranslationEngines* engines, const Timings& timings, QObject* parent = nullptr);
    ~TranslationAnchor() override;

    static TranslationAnchor* shared();
    static void setShared(TranslationAnchor* anchor);

    const Timings& timings() const { return m_timings; }

    // Queues a translation; `onActive` runs when its turn has come, just
    // before it starts. `done` always runs, on the main thread.
    void translate(const QString& text, const std::optional<QString>& source, const QString& target,
                   std::function<void()> onActive, std::function<void(TranslationOutcome)> done);
    // Queues a look for newly installed pairs and the model.
    void prepareModels(const std::optional<QString>& source, const QString& target,
                       std::function<void(std::optional<TranslationError>)> done);

    // Operations queued or running.
    int pendingOperations() const { return int(m_queue.size()) + (m_running ? 1 : 0); }

    // The paragraphs of a text: the pieces between "\n\n", empty ones included.
    static QStringList splitParagraphs(const QString& text);
    static QString joinParagraphs(const QStringList& paragraphs);
    // What goes to the engine, one piece at a time, and what is kept as it
    // is: addresses, paths and code (TranslationSpans), the paragraph
    // breaks, the white space around each paragraph's words, and pieces
    // without a letter. Joined, the pieces are the text.
    static QList<TranslationSpans::Piece> pieces(const QString& text);
    // An engine takes every piece for a sentence and starts it with a
    // capital: "for more" after a kept address came back as "Para más".
    // A piece whose first letter was small gets a small one back (unless
    // it begins with an acronym).
    static QString keepLowerStart(const QString& source, const QString& translated);

private:
    struct Operation {
        std::function<void()> onActive;
        std::function<void(std::function<void()> finished)> run;
    };
    void enqueue(Operation operation);
    void startNext();
    void runTranslation(const QString& text, const std::optional<QString>& source, const QString& target,
                        std::function<void(TranslationOutcome)> done);
    void waitForEngine(const std::optional<QString>& source, const QString& target, bool preparing,
                       std::function<void(std::shared_ptr<TranslationEngine>, std::optional<TranslationError>)> done);
    void translateChunked(std::shared_ptr<TranslationEngine> engine, const QString& text,
                          std::function<void(TranslationOutcome)> done);

    TranslationEngines* m_engines;
    Timings m_timings;
    std::deque<Operation> m_queue;
    bool m_running = false;
    bool m_hadOperation = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvane

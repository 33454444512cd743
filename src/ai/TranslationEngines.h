#pragma once

#include "ai/TranslationError.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class LLMClassifier;
class ProcessRunner;

// One engine that translates between one pair of languages, a paragraph
// at a time. Cancelling a call withdraws it (the process is killed, the
// request aborted) and it never answers.
class TranslationEngine {
public:
    using Cancel = std::function<void()>;
    // What translateTogether() answers: the translations of the pieces in
    // their order, or none when the engine could not keep the pieces apart
    // (they are then sent one at a time); a failure in `outcome`.
    struct Together {
        TranslationOutcome outcome;
        std::optional<QStringList> texts;
    };
    virtual ~TranslationEngine() = default;
    virtual QString name() const = 0;
    virtual Cancel translate(const QString& paragraph, int timeoutMs, std::function<void(TranslationOutcome)> done) = 0;
    // Engines whose every call costs more than the translating itself (a
    // process started) take all of a text's pieces in one call.
    virtual bool translatesTogether() const { return false; }
    virtual Cancel translateTogether(const QStringList& pieces, int timeoutMs, std::function<void(Together)> done);
};

// The translation engines of this computer: Apertium's installed language
// pairs first, the local model for every other pair. Main thread.
class TranslationEngines : public QObject {
    Q_OBJECT
public:
    using Cancel = std::function<void()>;
    // `apertiumProgram` gives the configured program (empty: "apertium").
    TranslationEngines(ProcessRunner* runner, LLMClassifier* model, std::function<QString()> apertiumProgram,
                       QObject* parent = nullptr);
    ~TranslationEngines() override;

    static TranslationEngines* shared();
    static void setShared(TranslationEngines* engines);

    // Lists Apertium's installed pairs again; `done` runs when known.
    void refresh(std::function<void()> done = {});
    // Whether anything can translate: an installed Apertium pair or an
    // available local model.
    bool isAvailable() const;
    bool apertiumListed() const { return m_modesKnown; }
    // Why Apertium serves nothing although it is installed (it did not
    // answer in time); empty otherwise.
    QString apertiumProblem() const { return m_apertiumProblem; }
    // Why the local model, which is set up, serves nothing now (its
    // server did not answer, or does not serve the model yet): the error a
    // pair only it would serve fails with. None when it is available, being
    // checked, or not set up.
    std::optional<TranslationError> modelProblem() const;

    // `apertium -l` only reads the installed mode files and answers at once;
    // one still silent after this long hangs, and is given up.
    static constexpr int listingTimeoutMs = 10000;
    QStringList installedModes() const { return m_modes; }

    // The engine for a pair, or why there is none. Lists the pairs first
    // when they are not known yet.
    Cancel engineFor(const std::optional<QString>& source, const QString& target,
                     std::function<void(std::shared_ptr<TranslationEngine>, std::optional<TranslationError>)> done);
    // Looks again for installed pairs and the model, then says whether the
    // pair can now be served.
    Cancel prepare(const std::optional<QString>& source, const QString& target,
                   std::function<void(std::optional<TranslationError>)> done);
    // Forgets what was listed: the next request lists again.
    void reset();

    // How a pair stands: served now, served once a package is installed,
    // or not at all.
    enum class PairState { installed, supported, unsupported };
    PairState pairState(const QString& source, const QString& target) const;

    // The fixed instruction the model translates with.
    static QString modelPrompt(const QString& sourceName, const QString& targetName, const QString& text);

Q_SIGNALS:
    void availabilityChanged();

private:
    std::shared_ptr<TranslationEngine> resolve(const std::optional<QString>& source, const QString& target,
                                               std::optional<TranslationError>* error) const;
    QString program() const;

    ProcessRunner* m_runner;
    LLMClassifier* m_model;
    std::function<QString()> m_apertiumProgram;
    QStringList m_modes;
    bool m_modesKnown = false;
    QString m_apertiumProblem;
    bool m_listing = false;
    quint64 m_listingSerial = 0;
    std::function<void()> m_cancelListing;
    std::vector<std::function<void()>> m_waiting;
    ProcessRunner* runner() const { return m_runner; }
};

} // namespace quorvane

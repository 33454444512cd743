#pragma once

#include "ai/TextTransformer.h"
#include "ai/TranslationError.h"
#include "ai/TranslationRetry.h"

#include <QObject>
#include <QUuid>
#include <functional>
#include <optional>

namespace quorvane {

class ClipboardManager;
class LLMClassifier;
class TranslationAnchor;
class Translator;
struct ClipboardItem;
struct PinnedSnippet;

// The AI work on the store's items and snippets: labelling addresses with
// the local model, the text transforms and the translations of history
// items and snippets. Results become new items or snippets; the source
// item carries the running state and the error sentences its row shows.
// Every result checks the settings again when it arrives. Main thread.
class ItemAiRequests : public QObject {
    Q_OBJECT
public:
    struct Services {
        ClipboardManager* store = nullptr;
        LLMClassifier* model = nullptr;
        Translator* translator = nullptr;
        TranslationAnchor* anchor = nullptr;
        TranslationRetry::Timings retry;
        int bulkPauseMs = 50; // between two items of the bulk labelling
    };

    explicit ItemAiRequests(const Services& services, QObject* parent = nullptr);
    ~ItemAiRequests() override;

    static ItemAiRequests* shared();
    static void setShared(ItemAiRequests* requests);

    // --- Labelling -------------------------------------------------------
    void classifyItemWithLLMIfNeeded(const QUuid& itemId);
    void bulkClassifyWithLLM();
    bool bulkPassRunning() const { return m_bulkRuns > 0; }

    // --- Transforms ------------------------------------------------------
    bool transformsAvailable() const;
    void requestTransform(const QUuid& itemId, TextTransformer::Action action);
    std::optional<QUuid> activeTransformItemID() const { return m_activeTransform; }
    static constexpr int transformLengthLimit = 10000;

    // --- Translations ----------------------------------------------------
    bool translationAvailable() const;
    void requestTranslation(const QUuid& itemId, const QString& target);
    std::optional<QUuid> activeTranslationItemID() const { return m_activeTranslation; }
    static constexpr int translationLengthLimit = 5000;

    struct TranslatingSnippet {
        QUuid id;
        QString target;
    };
    // The new snippet, or none when none was made (the failure is logged).
    void translateSnippet(const QUuid& snippetId, const QString& target,
                          std::function<void(std::optional<PinnedSnippet>)> done);
    std::optional<TranslatingSnippet> translatingSnippet() const { return m_translatingSnippet; }

    // One translation through the retries, for callers of their own (boards).
    void translate(const QString& text, const std::optional<QString>& source, const QString& target,
                   std::function<void()> onActive, std::function<void(TranslationOutcome)> done);

    // The result item of a transform or a translation.
    static ClipboardItem resultItem(const QString& content, const QString& sourceLabel, const QDateTime& now);

Q_SIGNALS:
    // A result item joined the history (the action-confirmed notice).
    void actionConfirmed(const QUuid& itemId);
    // The running transform, translation or snippet translation changed.
    void activityChanged();

private:
    void finishTransform(const QUuid& itemId, TextTransformer::Action action, const TextTransformer::Outcome& outcome);
    void finishTranslation(const QUuid& itemId, const QString& target, const TranslationOutcome& outcome);
    void bulkStep(std::shared_ptr<struct BulkPass> pass);
    bool categoriesOn() const;

    Services m_services;
    std::optional<QUuid> m_activeTransform;
    std::optional<QUuid> m_activeTranslation;
    std::optional<TranslatingSnippet> m_translatingSnippet;
    int m_bulkRuns = 0;
};

} // namespace quorvane

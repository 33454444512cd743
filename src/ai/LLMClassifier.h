#pragma once

#include "platform/ChatModelClient.h"
#include "store/ItemCategory.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace quorvane {

// Where the user's local model is: the server's address and the model's
// name, as the settings hold them.
struct ModelSettings {
    QString baseUrl;
    QString model;
};

// The local language model: whether it can be used (probed on the server,
// never blocking the GUI thread), the sentence the AI tab shows about it,
// the one call every model feature makes, and the address check that the
// labelling of history items runs on it. One per process.
class LLMClassifier : public QObject {
    Q_OBJECT
public:
    struct Status {
        enum class Kind {
            available,     // the server lists the model
            checking,      // a probe is under way and nothing is known yet
            notConfigured, // no address set
            modelNotReady, // the server is up without the model, or still loading it
            unavailable,   // refused, failing, or not an address on this computer
        };
        Kind kind = Kind::notConfigured;
        QString reason; // for unavailable: why, in plain words
        bool operator==(const Status&) const = default;
    };

    struct Timings {
        int probeMs = 5000;      // the status probe
        int classifyMs = 60000;  // one address check
        int transformMs = 180000; // one text transform
    };

    LLMClassifier(ChatModelClient* client, std::function<ModelSettings()> settings, const Timings& timings,
                  QObject* parent = nullptr);
    ~LLMClassifier() override;

    static LLMClassifier* shared();
    static void setShared(LLMClassifier* classifier);

    const Timings& timings() const { return m_timings; }

    // The cached status; the first read starts a probe when a server is set.
    Status status();
    bool isAvailable() { return status().kind == Status::Kind::available; }
    // Probes again, whatever is cached; statusChanged follows.
    void refreshStatus();
    // A probe is under way (an available model stays available meanwhile).
    bool isProbing() const { return bool(m_probe); }
    QString statusLabel() { return statusLabel(status()); }
    static QString statusLabel(const Status& status);
    // The status for a probe's answer (the mapping, apart from the transport).
    static Status statusFor(const ModelListing& listing, const QString& wantedModel);

    // One prompt, one answer, reasoning removed; `done` gets the reply or
    // the failure. Answers once, on the main thread, unless cancelled.
    ChatModelClient::Cancel ask(const QString& prompt, int timeoutMs, std::function<void(ChatCompletion)> done);

    // Whether a text is a postal address: `address`, or none for anything
    // else, a failure, or a text too short to ask about.
    void classify(const QString& text, QObject* context, std::function<void(std::optional<ItemCategory>)> done);
    static QString classifyPrompt(const QString& text);
    static constexpr int classifyMinimumLength = 20;
    static constexpr int classifyPromptChars = 500;

Q_SIGNALS:
    void statusChanged();

private:
    void setStatus(const Status& status);

    ChatModelClient* m_client;
    std::function<ModelSettings()> m_settings;
    Timings m_timings;
    std::optional<Status> m_cached;
    ChatModelClient::Cancel m_probe;
    quint64 m_probeSerial = 0;
    QString m_resolvedModel; // the model name to send: the setting, or the server's first
};

} // namespace quorvane

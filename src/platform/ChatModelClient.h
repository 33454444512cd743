#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace quorvane {

// What a model server said about the models it serves.
struct ModelListing {
    enum class Outcome {
        listed,  // the server answered with its list
        loading, // the server is up but still loading (HTTP 503)
        failed,  // refused, failing, or an answer that could not be read
    };
    Outcome outcome = Outcome::failed;
    QStringList models; // the served models' ids
    QString error;      // why it failed, in plain words
};

// One answer of a chat model.
struct ChatCompletion {
    bool ok = false;
    QString text;          // the reply's text, as the model gave it
    QString error;         // why it failed, in plain words
    bool timedOut = false; // no answer within the time allowed
};

// A language model served on this computer through the OpenAI-compatible
// chat API. Calls answer on the main thread, exactly once, unless they were
// cancelled first; a cancelled call never answers. Main thread only.
class ChatModelClient {
public:
    using Cancel = std::function<void()>;
    virtual ~ChatModelClient() = default;

    // GET {base}/v1/models
    virtual Cancel listModels(const QUrl& base, int timeoutMs, std::function<void(ModelListing)> done) = 0;
    // POST {base}/v1/chat/completions with one user message.
    virtual Cancel complete(const QUrl& base, const QString& model, const QString& prompt, int timeoutMs,
                            std::function<void(ChatCompletion)> done) = 0;
};

} // namespace quorvane

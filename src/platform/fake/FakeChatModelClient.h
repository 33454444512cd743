#pragma once

#include "platform/ChatModelClient.h"

#include <QList>
#include <QTimer>
#include <deque>
#include <memory>

namespace quorvane {

// A model client for tests: answers each call with the next queued answer
// on a later turn of the event loop, or holds calls until the test answers
// them, and records the prompts and the time-outs it was given.
class FakeChatModelClient : public ChatModelClient {
public:
    struct Call {
        QUrl base;
        QString model;
        QString prompt;
        int timeoutMs = 0;
        std::function<void(ChatCompletion)> done;
        bool cancelled = false;
        bool answered = false;
    };

    Cancel listModels(const QUrl& base, int timeoutMs, std::function<void(ModelListing)> done) override
    {
        Q_UNUSED(base);
        Q_UNUSED(timeoutMs);
        ++listCalls;
        const ModelListing answer = listing;
        QTimer::singleShot(0, [done, answer] { done(answer); });
        return [] {};
    }

    Cancel complete(const QUrl& base, const QString& model, const QString& prompt, int timeoutMs,
                    std::function<void(ChatCompletion)> done) override
    {
        auto call = std::make_shared<Call>(Call{base, model, prompt, timeoutMs, std::move(done), false, false});
        calls.push_back(call);
        if (!answers.empty()) {
            const ChatCompletion answer = answers.front();
            answers.pop_front();
            QTimer::singleShot(0, [call, answer] { answerCall(*call, answer); });
        }
        return [call] { call->cancelled = true; };
    }

    static void answerCall(Call& call, const ChatCompletion& answer)
    {
        if (call.cancelled || call.answered)
            return;
        call.answered = true;
        call.done(answer);
    }
    // Answers the oldest call still waiting; false when none waits.
    bool answerNext(const ChatCompletion& answer)
    {
        for (auto& call : calls)
            if (!call->answered && !call->cancelled) {
                answerCall(*call, answer);
                return true;
            }
        return false;
    }
    int waiting() const
    {
        int n = 0;
        for (const auto& call : calls)
            n += !call->answered && !call->cancelled;
        return n;
    }

    static ChatCompletion reply(const QString& text) { return {true, text, {}, false}; }
    static ChatCompletion failure(const QString& error) { return {false, {}, error, false}; }

    ModelListing listing{ModelListing::Outcome::listed, {QStringLiteral("test-model")}, {}};
    std::deque<ChatCompletion> answers;
    std::vector<std::shared_ptr<Call>> calls;
    int listCalls = 0;
};

} // namespace quorvane

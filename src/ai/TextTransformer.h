#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace quorvane {

class LLMClassifier;

// The four rewrites of a text by the local model, with their prompts, and
// the one model call they make.
namespace TextTransformer {

enum class Action { summarize, makeList, explain, actionItems };

QString rawValue(Action action);
std::optional<Action> actionFromRaw(const QString& raw);
QString prompt(Action action, const QString& text);
// What the source item's row shows while the model works.
QString inFlightTitle(Action action);
// The source-application text of the result item.
QString resultLabel(Action action);
// The menu entry's title.
QString menuTitle(Action action);
QString menuSymbol(Action action);

// The reply when the model gives nothing back.
QString emptyResultText();
// The sentence for a call that ran out of time.
QString timedOutText(int timeoutMs);
// The sentence for a failed call.
QString failureText(const QString& error);

// What a transform gave: the trimmed reply, or the sentence that tells why not.
struct Outcome {
    std::optional<QString> result;
    QString error;
};

// One model call with the action's prompt; the reply is trimmed, and an
// empty one is a failure.
void run(LLMClassifier& model, Action action, const QString& text, std::function<void(Outcome)> done);

} // namespace TextTransformer

} // namespace quorvane

/*
 * Carries a text through one model call and turns the answer into either a result or a sentence
 * for the user. The action picks the fixed instructions, the text is put after them, and the reply
 * is sorted into timed out, failed, empty or usable. The other functions map each action to its
 * stored key, titles and symbol, and have to be extended together when an action is added.
 */
#include "ai/TextTransformer.h"

#include "ai/LLMClassifier.h"

namespace quorvane {

namespace TextTransformer {

// These strings are also what actionFromRaw compares with, so changing one changes which keys are
// still recognised.
QString rawValue(Action action)
{
    switch (action) {
    case Action::summarize: return QStringLiteral("summarize");
    case Action::makeList: return QStringLiteral("makeList");
    case Action::explain: return QStringLiteral("explain");
    case Action::actionItems: return QStringLiteral("actionItems");
    }
    // Reached only by a value outside the enum; with no default case, a compiler can warn when a
    // new action is left out.
    return {};
}

std::optional<Action> actionFromRaw(const QString& raw)
{
    // Goes through rawValue instead of keeping a second table. The comparison is exact, so
    // "Summarize" finds nothing, and an action left out of this list could never be read back.
    for (Action a : {Action::summarize, Action::makeList, Action::explain, Action::actionItems})
        if (rawValue(a) == raw)
            return a;
    return std::nullopt;
}

QString prompt(Action action, const QString& text)
{
    QString fixed;
    switch (action) {
    case Action::summarize:
        fixed = QStringLiteral("Summarize the following text clearly and concisely. Keep it shorter than the original "
                               "and capture the key points. Write the summary in the same language as the text. "
                               "Output only the summary, with no preamble or labels.\n\nText:\n");
        break;
    case Action::makeList:
        fixed = QStringLiteral("Rewrite the following text as a clear bulleted list of its key points. Start each "
                               "bullet with \"- \". Write the list in the same language as the text. Output only "
                               "the list.\n\nText:\n");
        break;
    case Action::explain:
        fixed = QStringLiteral("Explain the following in plain, simple language that a non-expert can understand. "
                               "If it is code or technical, say what it does and why it matters. Write the "
                               "explanation in the same language as the text. Output only the explanation.\n\nText:\n");
        break;
    case Action::actionItems:
        // The marker gets no special handling in run, which passes it on as an ordinary result.
        fixed = QStringLiteral("Extract every action item or to-do from the following text as a checklist. Start "
                               "each item with \"- [ ] \". Write the checklist in the same language as the text. If "
                               "there are no action items, reply with exactly: NO_ACTION_ITEMS\n\nText:\n");
        break;
    }
    // Joined by plain concatenation, so a "%1" in the user's text stays as it is. Each instruction
    // ends with "Text:" and a line break, which keeps the two apart.
    return fixed + text;
}

QString inFlightTitle(Action action)
{
    switch (action) {
    case Action::summarize: return QStringLiteral("Summarizing");
    case Action::makeList: return QStringLiteral("Making a list");
    case Action::explain: return QStringLiteral("Explaining");
    case Action::actionItems: return QStringLiteral("Finding action items");
    }
    return {};
}

QString resultLabel(Action action)
{
    switch (action) {
    case Action::summarize: return QStringLiteral("Summary");
    case Action::makeList: return QStringLiteral("List");
    case Action::explain: return QStringLiteral("Explanation");
    case Action::actionItems: return QStringLiteral("Action Items");
    }
    return {};
}

QString menuTitle(Action action)
{
    switch (action) {
    case Action::summarize: return QStringLiteral("Summarize");
    case Action::makeList: return QStringLiteral("Make a List");
    case Action::explain: return QStringLiteral("Explain This");
    case Action::actionItems: return QStringLiteral("Extract Action Items");
    }
    return {};
}

QString menuSymbol(Action action)
{
    switch (action) {
    case Action::summarize: return QStringLiteral("doc.plaintext");
    case Action::makeList: return QStringLiteral("list.bullet");
    case Action::explain: return QStringLiteral("questionmark.circle");
    case Action::actionItems: return QStringLiteral("checklist");
    }
    return {};
}

QString emptyResultText() { return QStringLiteral("The local model didn't return anything. Try again."); }

QString timedOutText(int timeoutMs)
{
    // Whole seconds, rounded down but never below one: 20000 gives 20, 1999 gives 1, and 500 gives
    // 0, which is raised to 1.
    return QStringLiteral("The local model didn't answer within ") + QString::number(qMax(1, timeoutMs / 1000))
           + QStringLiteral(" seconds. Try again.");
}

QString failureText(const QString& error)
{
    if (error.isEmpty())
        return QStringLiteral("Couldn't complete that. Try again.");
    // The full stop is added here, so the error should come without one.
    return QStringLiteral("The local model couldn't do that: ") + error + QLatin1Char('.');
}

void run(LLMClassifier& model, Action action, const QString& text, std::function<void(Outcome)> done)
{
    // Read once and used for both the call and the timeout sentence, so the seconds shown match
    // the limit that was set.
    const int timeoutMs = model.timings().transformMs;
    // The callback holds its own copies of done and the limit, so it doesn't depend on this
    // function's variables still existing when the answer comes. Each branch calls done once and
    // returns.
    model.ask(prompt(action, text), timeoutMs, [done, timeoutMs](const ChatCompletion& reply) {
        // Tested before ok, so that a timeout gets its own sentence with the seconds instead of
        // the general failure text.
        if (reply.timedOut) {
            done({std::nullopt, timedOutText(timeoutMs)});
            return;
        }
        if (!reply.ok) {
            done({std::nullopt, failureText(reply.error)});
            return;
        }
        // Trimmed before the empty test, so a reply of nothing but spaces or line breaks counts as
        // empty.
        const QString trimmed = reply.text.trimmed();
        if (trimmed.isEmpty()) {
            done({std::nullopt, emptyResultText()});
            return;
        }
        done({trimmed, {}});
    });
}

} // namespace TextTransformer

} // namespace quorvane

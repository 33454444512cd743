/*
 * Sorts translation failures into classes, words them for the user, and repeats a failed
 * translation once where a second attempt may help. The class tests go by the error's kind, or by
 * number and words when the description is an engine's own. translateWithRetry() uses them to
 * choose between a pause, a fresh look at the engines and giving up, while
 * knownTranslationFailure() uses them to choose a message.
 */
#include "ai/TranslationRetry.h"

#include "ai/LanguageNames.h"
#include "ai/TranslationAnchor.h"
#include "store/DiagnosticLogger.h"

#include <QPointer>
#include <QTimer>

namespace quorvane {

namespace TranslationRetry {

namespace {

// The description is lowercased first, so the words passed in must be lowercase to match: "Request
// Timed Out" is found by "timed out".
bool mentions(const TranslationError& error, std::initializer_list<const char*> words)
{
    const QString description = error.description().toLower();
    for (const char* w : words)
        if (description.contains(QLatin1String(w)))
            return true;
    return false;
}

// The driver's own failures are known by their kind. Only an engine's
// description, carried as it is, is read for its number and words: a
// failure of the driver's may carry a server's reason, whose words
// ("offline", "timed out") must not choose a retry.
bool isOwnFailure(const TranslationError& error) { return error.kind != TranslationError::Kind::underlying; }

} // namespace

bool isSessionTimeoutError(const TranslationError& error)
{
    if (isOwnFailure(error))
        return error.kind == TranslationError::Kind::sessionTimedOut;
    return mentions(error, {"took too long", "timeout", "timed out"});
}

bool isRetryableTranslationError(const TranslationError& error)
{
    if (isOwnFailure(error))
        return error.kind == TranslationError::Kind::unsupportedPair;
    return error.code == 16 || mentions(error, {"offline", "not available"});
}

bool isCancellationError(const TranslationError& error)
{
    if (isOwnFailure(error))
        return false;
    return error.code == 18 || mentions(error, {"cancel", "dismissed"});
}

bool isNetworkError(const TranslationError& error)
{
    if (isOwnFailure(error))
        return error.kind == TranslationError::Kind::modelNoAnswer;
    return error.code == 23 || mentions(error, {"network", "offline"});
}

// The order of the tests decides, as one description can match several. "Offline" is both
// retryable and a network word, and the retryable test comes first. An error that matches none,
// such as notSetUp, gives no value, and userFriendlyTranslationError() then supplies a general
// sentence.
std::optional<QString> knownTranslationFailure(const TranslationError& error, const QString& targetLang)
{
    const QString name = languageDisplayName(targetLang);
    // What is known of the model comes before the word tests: its server
    // being down must never read as a language to install.
    if (error.kind == TranslationError::Kind::modelNoAnswer)
        return QStringLiteral("Couldn't reach the local model for ") + name
               + (error.text.isEmpty() ? QString() : QStringLiteral(" (") + error.text + QLatin1Char(')'))
               + QStringLiteral(". Check that its server is running, then try again.");
    if (error.kind == TranslationError::Kind::modelNotReady)
        return QStringLiteral("The local model's server is running but doesn't serve the model yet. Try again once "
                              "it has loaded it, or check the model's name in Settings \u2192 AI.");
    if (isRetryableTranslationError(error)) {
        if (!error.package.isEmpty())
            return name + QStringLiteral(" translation isn't installed. Install the Debian package ") + error.package
                   + QStringLiteral(", or set up a local model in Settings \u2192 AI.");
        return name + QStringLiteral(" translation isn't installed. Set up a local model in Settings \u2192 AI to "
                                     "translate into it.");
    }
    if (isCancellationError(error))
        return QStringLiteral("Translation cancelled.");
    if (isNetworkError(error))
        return QStringLiteral("Couldn't reach the local model for ") + name
               + QStringLiteral(". Check that its server is running.");
    if (isSessionTimeoutError(error))
        return QStringLiteral("The translator didn't respond. Try again in a few seconds.");
    return std::nullopt;
}

QString userFriendlyTranslationError(const TranslationError& error, const QString& targetLang)
{
    return knownTranslationFailure(error, targetLang)
        .value_or(QStringLiteral("Could not translate to ") + languageDisplayName(targetLang) + QLatin1Char('.'));
}

// At most two attempts are made: the second one's outcome goes straight to `done` and is not
// examined again. `done` and `timings` are copied into the callbacks, which run after this call
// has returned.
void translateWithRetry(TranslationAnchor* anchor, const QString& text, const std::optional<QString>& source,
                        const QString& target, std::function<void()> onActive,
                        std::function<void(TranslationOutcome)> done, const Timings& timings)
{
    if (!anchor) {
        QTimer::singleShot(0, [done] { done(TranslationOutcome::failure(TranslationError::notSetUp())); });
        return;
    }
    QPointer<TranslationAnchor> guard(anchor);
    anchor->translate(text, source, target, onActive, [=](const TranslationOutcome& first) {
        if (first.ok || !guard) {
            done(first);
            return;
        }
        // Tested before the retryable case, so a description with both "timed out" and "offline"
        // gets the pause and not a new preparation.
        if (isSessionTimeoutError(first.error)) {
            DiagnosticLogger::shared().log(QStringLiteral("TRANSLATE_RETRY_TIMEOUT"), {{QStringLiteral("target"), target}});
            // The anchor is the timer's context, so Qt drops the call if the anchor is destroyed
            // during the pause, and `guard` is not null when used.
            QTimer::singleShot(timings.timeoutRetryPauseMs, guard, [=] {
                guard->translate(text, source, target, onActive, done);
            });
            return;
        }
        if (isRetryableTranslationError(first.error)) {
            DiagnosticLogger::shared().log(QStringLiteral("TRANSLATE_RETRY"),
                                           {{QStringLiteral("reason"), QStringLiteral("code_16_workaround")}});
            guard->prepareModels(source, target, [=](std::optional<TranslationError> error) {
                // A preparation error is newer and replaces the first one; if only the anchor is
                // gone, the first error is reported.
                if (error || !guard) {
                    done(TranslationOutcome::failure(error.value_or(first.error)));
                    return;
                }
                // `onActive` is left out here, unlike in the retry after a timeout, so it is not
                // passed on a second time.
                guard->translate(text, source, target, nullptr, done);
            });
            return;
        }
        // Other failures, cancellations among them, are passed on unchanged after the first
        // attempt.
        done(first);
    });
}

} // namespace TranslationRetry

} // namespace quorvane

#pragma once

#include "ai/TranslationError.h"

#include <QString>
#include <functional>
#include <optional>

namespace quorvane {

class TranslationAnchor;

// Every translation of the program goes through translateWithRetry(): one
// attempt through the driver and, by the kind of failure, at most one more
// (after a pause when the first ran out of time, after a fresh look for the
// engines when the pair was missing). The classifiers go by a failure's
// kind, and for an engine's own failure by its number and the words of its
// description.
namespace TranslationRetry {

struct Timings {
    int timeoutRetryPauseMs = 1500;
};

void translateWithRetry(TranslationAnchor* anchor, const QString& text, const std::optional<QString>& source,
                        const QString& target, std::function<void()> onActive,
                        std::function<void(TranslationOutcome)> done, const Timings& timings = {});

bool isSessionTimeoutError(const TranslationError& error);
bool isRetryableTranslationError(const TranslationError& error);
bool isCancellationError(const TranslationError& error);
bool isNetworkError(const TranslationError& error);

// The sentence the user reads on an item whose translation failed.
QString userFriendlyTranslationError(const TranslationError& error, const QString& targetLang);
// The same sentence for a failure of a kind the program knows (a missing
// pair, a cancel, an unreachable or silent engine); none for any other,
// whose cause only the engine's own description tells.
std::optional<QString> knownTranslationFailure(const TranslationError& error, const QString& targetLang);

} // namespace TranslationRetry

} // namespace quorvane

#pragma once

#include <QString>

namespace quorvane {

// Why a translation failed. `code` is the number a failure carries (0 for
// the driver's own failures); `package` names the Debian package that
// would serve an unsupported language pair, when one does.
struct TranslationError {
    enum class Kind {
        underlying,      // the engine's own description, carried as it is
        notSetUp,        // no translation engine on this computer
        sessionTimedOut, // no engine in time, or a paragraph or the whole text too slow
        unsupportedPair, // neither engine serves the pair
        modelNoAnswer,   // the pair needs the local model, whose server did not answer
        modelNotReady,   // the pair needs the local model, which its server does not serve yet
    };
    Kind kind = Kind::underlying;
    QString text;    // underlying: the description; modelNoAnswer: why, in plain words
    int code = 0;
    QString package; // unsupportedPair: what to install, if known
    QString sourceName;
    QString targetName;

    static TranslationError underlying(const QString& text, int code = 0) { return {Kind::underlying, text, code, {}, {}, {}}; }
    static TranslationError timedOut() { return {Kind::sessionTimedOut, {}, 0, {}, {}, {}}; }
    static TranslationError notSetUp() { return {Kind::notSetUp, {}, 0, {}, {}, {}}; }
    static TranslationError modelNoAnswer(const QString& why) { return {Kind::modelNoAnswer, why, 0, {}, {}, {}}; }
    static TranslationError modelNotReady() { return {Kind::modelNotReady, {}, 0, {}, {}, {}}; }

    QString description() const;
    bool operator==(const TranslationError&) const = default;
};

// A translation's result: the text, or the error.
struct TranslationOutcome {
    bool ok = false;
    QString text;
    TranslationError error;

    static TranslationOutcome success(const QString& text) { return {true, text, {}}; }
    static TranslationOutcome failure(const TranslationError& error) { return {false, {}, error}; }
};

} // namespace quorvane

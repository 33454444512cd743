#pragma once

#include <QString>
#include <optional>

namespace quorvane {

// The most likely language of a text and how sure the recogniser is of it.
struct LanguageHypothesis {
    QString code;       // the recogniser's own language code ("en", "iw", "zh", ...)
    double probability; // 0 to 1
};

// Tells which language a text is written in. Pure computation; any thread.
class LanguageRecognizer {
public:
    virtual ~LanguageRecognizer() = default;
    // The single best hypothesis, or none when the recogniser has none.
    virtual std::optional<LanguageHypothesis> dominantLanguage(const QString& text) const = 0;
};

} // namespace quorvane

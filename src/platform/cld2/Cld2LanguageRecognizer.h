#pragma once

#include "platform/LanguageRecognizer.h"

namespace quorvane {

// Language detection with CLD2. CLD2 tells the share of the text in its
// best language and whether it is reliable; that share stands for the
// probability, and an unreliable verdict never counts as more than even.
class Cld2LanguageRecognizer : public LanguageRecognizer {
public:
    std::optional<LanguageHypothesis> dominantLanguage(const QString& text) const override;
};

} // namespace quorvane

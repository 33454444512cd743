#pragma once

#include "platform/LanguageRecognizer.h"

#include <QHash>

namespace quorvane {

// A recogniser for tests: a table of texts and their hypotheses, and one
// answer for every other text (none by default). Records the last text.
class FakeLanguageRecognizer : public LanguageRecognizer {
public:
    std::optional<LanguageHypothesis> dominantLanguage(const QString& text) const override
    {
        lastText = text;
        ++calls;
        if (const auto it = table.constFind(text); it != table.cend())
            return *it;
        return otherwise;
    }

    QHash<QString, LanguageHypothesis> table;
    std::optional<LanguageHypothesis> otherwise;
    mutable QString lastText;
    mutable int calls = 0;
};

} // namespace quorvane

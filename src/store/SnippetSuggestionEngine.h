#pragma once

#include <QString>

namespace quorvane {

// The rule that notices a text being reused; here the comparison key that
// tells two copies of "the same" text apart from different ones.
namespace SnippetSuggestionEngine {

// The text in canonical Unicode form, trimmed, with one final . ! ? , ; or :
// dropped and trimmed again.
QString normalizedKey(const QString& text);

} // namespace SnippetSuggestionEngine

} // namespace quorvane

#include "store/SnippetSuggestionEngine.h"

namespace quorvane::SnippetSuggestionEngine {

QString normalizedKey(const QString& text)
{
    QString key = text.normalized(QString::NormalizationForm_C).trimmed();
    static const QString marks = QStringLiteral(".!?,;:");
    if (!key.isEmpty() && marks.contains(key.back())) {
        key.chop(1);
        key = key.trimmed();
    }
    return key;
}

} // namespace quorvane::SnippetSuggestionEngine

/*
 * Runs CLD2 over the UTF-8 form of a text and turns its top-ranked guess into a language code with
 * a probability; empty text or an unknown language gives no answer.
 */
#include "platform/cld2/Cld2LanguageRecognizer.h"

#include <cld2/public/compact_lang_det.h>

namespace quorvane {

std::optional<LanguageHypothesis> Cld2LanguageRecognizer::dominantLanguage(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty())
        return std::nullopt;
    CLD2::Language languages[3];
    int percents[3] = {0, 0, 0};
    int textBytes = 0;
    bool reliable = false;
    CLD2::DetectLanguageSummary(utf8.constData(), int(utf8.size()), true, languages, percents, &textBytes,
                                &reliable);
    const CLD2::Language best = languages[0];
    if (best == CLD2::UNKNOWN_LANGUAGE || best == CLD2::TG_UNKNOWN_LANGUAGE)
        return std::nullopt;
    const char* code = CLD2::LanguageCode(best);
    if (!code || !*code)
        return std::nullopt;
    // A share of 90 percent gives 0.9, or 0.5 when the verdict is unreliable; a share of 30 stays
    // 0.3 either way.
    double probability = qBound(0, percents[0], 100) / 100.0;
    if (!reliable)
        probability = qMin(probability, 0.5);
    return LanguageHypothesis{QString::fromLatin1(code), probability};
}

} // namespace quorvane

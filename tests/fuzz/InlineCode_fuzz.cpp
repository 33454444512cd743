// A copied text as a history row shows it: the inline preview with its code
// spans and links, and the highlighted block of a code item in each
// language the detector can name.
#include "FuzzTarget.h"
#include "picker/rows/CodePreview.h"
#include "picker/rows/InlinePreview.h"
#include "store/CodeDetector.h"

#include <QString>

#include <iterator>
#include <optional>

QUORVANE_FUZZ_TARGET(InlineCode)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)quorvane::InlinePreview::build(text);
    (void)quorvane::InlinePreview::isBareAddress(text);
    const std::optional<QString> detected = quorvane::CodeDetector::detectLanguage(text, std::nullopt);
    (void)quorvane::CodePreview::build(text, detected);
    // The first byte picks a language, so every highlighter sees every input.
    static const char* const languages[] = {"bash", "http", "python", "javascript", "ruby", "swift", "html",
                                            "sql",  "go",   "rust",   "json",       "xml",  "yaml",  "unknown"};
    const char* language = languages[size == 0 ? 0 : data[0] % std::size(languages)];
    (void)quorvane::CodePreview::build(text, QString::fromLatin1(language));
    quorvane::CodePreview::clearCache();
    quorvane::InlinePreview::clearCache();
}

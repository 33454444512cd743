#pragma once

#include "store/ItemText.h"
#include "ui/StyledText.h"

#include <QString>

namespace quorvane {

// The styled preview of a plain text in a history row: every piece between
// a pair of backticks becomes a code span (monospaced, tinted, on a rounded
// background, the backticks dropped), and web addresses in the rest of the
// text are coloured as links. The room around a code span is the layout's
// (StyledTextLayout), not characters of the text. Main thread only.
class InlinePreview {
public:
    InlinePreview() = delete;

    // The preview of `text`, kept in a cache of the last 200 texts: rows
    // ask again on every hover change.
    static StyledText styled(const QString& text);
    // The same, built anew.
    static StyledText build(const QString& text);

    // Appends a code span.
    static void appendCodeSpan(StyledText& styled, const QString& code, FontRole font = FontRole::code);

    // True when the text, trimmed, starts with "http://" or "https://",
    // holds no blank and no line break, and is no longer than an address
    // can be: the row then shows it as a link line.
    static bool isBareAddress(TextView content);
    // Browsers take addresses of a few tens of thousands of characters at
    // most; a longer "address" is a text that happens to start like one.
    static constexpr qsizetype maxAddressLength = 65536;

    // Number of previews in the cache, for tests of its reuse.
    static int cachedCount();
    static void clearCache();
};

} // namespace quorvane

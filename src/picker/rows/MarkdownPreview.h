#pragma once

#include "ui/StyledText.h"

#include <QString>

namespace quorvane {

// The preview of a Markdown text in a history row: the inline markers are
// taken out (emphasis, links and the like get no style of their own), code
// spans look as in a plain preview, and a first line that starts with one
// to three number signs and a blank is set as a heading. Block syntax stays
// as typed. Built anew each time: previews are short.
class MarkdownPreview {
public:
    MarkdownPreview() = delete;

    static StyledText build(const QString& markdown);

    // The heading prefixes: "# ", "## ", "### ".
    static bool startsWithHeadingMarker(const QString& trimmedLine);
};

} // namespace quorvane

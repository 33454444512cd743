#pragma once

#include <QString>

namespace quorvane {

// Decides whether a copied text that is not code is Markdown: two or more
// of heading, emphasis, inline code, list, link and code fence.
class MarkdownDetector {
public:
    MarkdownDetector() = delete;

    static bool detect(const QString& content);
};

} // namespace quorvane

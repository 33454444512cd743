#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// The short preview of a text copied from a page with inline code: the
// texts of the page's <code> elements are marked with backticks where they
// occur in the first 200 characters.
class RichPreviewBuilder {
public:
    RichPreviewBuilder() = delete;

    struct Result {
        // Present only when some code text occurs in the preview.
        std::optional<QString> richPreview;
        // Every non-empty code text in document order, present when there
        // is at least one, even when none occurs in the preview.
        std::optional<QStringList> inlineCodeSegments;
    };

    static Result build(const QString& plainText, const QString& html);

    // The text of one <code> element: entities decoded, tags removed.
    static QString codeText(const QString& elementHtml);

    // The text with every occurrence of a code text wrapped in backticks.
    static QString markSegments(const QString& text, const QStringList& segments);
};

} // namespace quorvane

// A copied text read as Markdown: whether it is, its inline code spans, and
// the styled preview the row shows.
#include "FuzzTarget.h"
#include "picker/rows/MarkdownInline.h"
#include "picker/rows/MarkdownPreview.h"
#include "store/MarkdownDetector.h"

#include <QString>

#include <cstdlib>

QUORVANE_FUZZ_TARGET(Markdown)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)quorvane::MarkdownDetector::detect(text);
    const quorvane::MarkdownInline::Result inlineResult = quorvane::MarkdownInline::parse(text);
    // Every span lies inside the visible text, in order.
    qsizetype end = 0;
    for (const quorvane::MarkdownInline::Span& span : inlineResult.codeSpans) {
        if (span.start < end || span.length < 0 || span.start + span.length > inlineResult.text.size())
            std::abort();
        end = span.start + span.length;
    }
    (void)quorvane::MarkdownPreview::build(text);
}

#pragma once

#include <QList>
#include <QString>

namespace quorvane {

// A small reader of inline Markdown for the row previews: it takes out the
// markers of emphasis, strong emphasis, strikethrough, links, images,
// autolinks, code spans, backslash escapes and character references, and
// reports where the code spans are. Block syntax (headings, lists, quotes,
// fences) is not read and stays as typed, and so do line breaks and runs of
// spaces. Qt's Markdown reader cannot do this: it always reads blocks.
//
// The rules follow CommonMark's inline rules (delimiter runs, the rule of
// three, link destinations and titles) with GitHub's strikethrough. There
// are no link reference definitions, so "[a][b]" stays as typed.
class MarkdownInline {
public:
    struct Span {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const Span&) const = default;
    };

    struct Result {
        QString text;           // the visible text
        QList<Span> codeSpans;  // positions in `text`, in order
    };

    static Result parse(const QString& markdown);
};

} // namespace quorvane

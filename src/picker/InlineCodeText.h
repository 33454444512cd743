#pragma once

#include <QList>
#include <QString>

namespace quorvane {

// A preview text with its inline-code spans. In a row's text every piece
// between a pair of backticks (one or more characters, none of them a
// backtick) is code: the backticks are dropped and the inner text is kept
// as a span. A lone backtick, or two in a row, stays as typed.
struct InlineCodeText {
    struct Span {
        int start = 0;
        int length = 0;
        bool operator==(const Span&) const = default;
    };

    QString text;
    QList<Span> codeSpans; // in order, never overlapping

    static InlineCodeText parse(const QString& source);
    // Plain text, no code.
    static InlineCodeText plain(const QString& text) { return {text, {}}; }
};

} // namespace quorvane

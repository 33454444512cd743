#include "ai/TranslationSpans.h"

#include "store/TextDetector.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace quorvane::TranslationSpans {

namespace {

struct Span {
    qsizetype start;
    qsizetype end; // one past the last character
};

const QList<QRegularExpression>& codePatterns()
{
    static const QList<QRegularExpression> patterns{
        // A fenced block, from its opening line of backticks to its closing
        // one (or the end of the text).
        QRegularExpression(QStringLiteral("^[ \\t]*```.*?(?:^[ \\t]*```[^\\n]*$|\\z)"),
                           QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption),
        // Inline code: a run of backticks to the same run, on one line.
        QRegularExpression(QStringLiteral("(`+)[^\\n]+?\\1")),
    };
    return patterns;
}

const QList<QRegularExpression>& addressPatterns()
{
    static const QList<QRegularExpression> patterns{
        // An address with a scheme, "mailto:" or "www.".
        QRegularExpression(QStringLiteral("\\b(?:[A-Za-z][A-Za-z0-9+.-]*://|mailto:|www\\.)[^\\s<>\"`]+"),
                           QRegularExpression::CaseInsensitiveOption),
        // An e-mail address.
        QRegularExpression(QStringLiteral("[\\w.%+-]+@[\\w-]+(?:\\.[\\w-]+)+"), QRegularExpression::UseUnicodePropertiesOption),
        // A path: absolute, from the home folder or relative to the current
        // folder ("/usr/share", "~/notes.txt", "./run.sh"), or a Windows one.
        QRegularExpression(QStringLiteral("(?<![\\w/.~:-])(?:~|\\.{1,2})?/[^\\s/]+(?:/[^\\s/]*)*")),
        QRegularExpression(QStringLiteral("\\b[A-Za-z]:\\\\[^\\s]*")),
        // A domain or file name: letters and digits joined by dots, ending
        // in a name of two letters or more ("quorvane.app", "notes.txt"),
        // with the path that may follow it.
        QRegularExpression(QStringLiteral("(?<![\\w@.-])(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\\.)+[A-Za-z]{2,}\\b"
                                          "(?::\\d+)?(?:/[^\\s]*)?")),
    };
    return patterns;
}

} // namespace

QList<Piece> split(const QString& text)
{
    std::vector<Span> spans;
    for (const QRegularExpression& pattern : codePatterns()) {
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            spans.push_back({match.capturedStart(), match.capturedEnd()});
        }
    }
    for (const QRegularExpression& pattern : addressPatterns()) {
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // A sentence's punctuation after an address is the sentence's:
            // "see https://example.org." keeps the full stop with the prose.
            const qsizetype end =
                match.capturedStart()
                + TextDetector::lengthWithoutTrailingPunctuation(QStringView(text).sliced(
                    match.capturedStart(), match.capturedLength()));
            if (end > match.capturedStart())
                spans.push_back({match.capturedStart(), end});
        }
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });

    QList<Piece> pieces;
    auto append = [&pieces](QString part, bool translate) {
        if (part.isEmpty())
            return;
        if (!pieces.isEmpty() && pieces.last().translate == translate)
            pieces.last().text += part;
        else
            pieces.append({std::move(part), translate});
    };
    qsizetype at = 0;
    for (const Span& span : spans) {
        if (span.end <= at)
            continue; // inside a span already kept
        const qsizetype start = std::max(span.start, at);
        append(text.mid(at, start - at), true);
        append(text.mid(start, span.end - start), false);
        at = span.end;
    }
    append(text.mid(at), true);
    if (pieces.isEmpty())
        pieces.append({text, true});
    return pieces;
}

} // namespace quorvane::TranslationSpans

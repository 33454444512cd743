#pragma once

#include "boards/PasteSplit.h"

#include <QList>
#include <QString>

class QTextDocument;

namespace quorvane {

// The split editor's document as a string, position for position: its
// characters as they are, a line end as '\n' and a display-only cut (see
// DisplayBreaks) as U+2029, which no text in the document holds (the
// document makes one a line end). The editor's reports of changes name
// document positions, so a copy kept this way follows them as they come,
// whatever the cuts do; the text and its items are read out of it with the
// cuts taken away.
namespace CutText {

inline constexpr QChar cut = QChar::ParagraphSeparator;

// The document's characters from `from` to `to`.
QString of(const QTextDocument* document, int from, int to);
QString of(const QTextDocument* document);

// What a document filled with `text` holds: cut as DisplayBreaks::fill()
// cuts it when `cutLongLines`, else as setPlainText() takes it.
QString shown(const QString& text, bool cutLongLines);

// The text itself, without the cuts.
QString joined(const QString& shown);

// Ranges of the text (in text order, apart) as ranges of `shown`: each
// starts past a cut at its start, ends before a cut at its end, and holds
// the cuts within it.
QList<PasteSplit::Range> shownRanges(const QString& shown, const QList<PasteSplit::Range>& ranges);

} // namespace CutText

} // namespace quorvane

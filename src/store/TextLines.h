#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace quorvane {

// The line tests of the text detectors share one notion of a line.
namespace TextLines {

// Line feed, vertical tab, form feed, carriage return, next line and the
// Unicode line and paragraph separators.
bool isLineBreak(QChar c);

// Calls visit(QStringView line) for each piece between line breaks, in
// order, until it returns false. Each break separates on its own, so a
// CR LF pair yields an empty piece between its two characters; empty
// pieces are visited too. Nothing is copied: the detectors run on every
// copied text, however long.
template <typename Visit>
void forEachLine(QStringView text, Visit visit)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            if (!visit(text.mid(start, i - start)))
                return;
            start = i + 1;
        }
    }
    visit(text.mid(start));
}

// The lines as forEachLine() cuts them.
QStringList split(const QString& text);

// The text without spaces and tabs at either end (other white space stays).
QStringView trimmedSpacesAndTabs(QStringView text);

} // namespace TextLines

} // namespace quorvane

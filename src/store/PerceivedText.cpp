#include "store/PerceivedText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace quorvane::PerceivedText {

bool equal(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    // Canonical decomposition makes a text at most four times longer and
    // at least half as long: texts further apart in length differ, and a
    // huge text is then never decomposed to find it.
    const qsizetype shorter = std::min(a.size(), b.size());
    const qsizetype longer = std::max(a.size(), b.size());
    if (longer > 8 * shorter)
        return false;
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

int length(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

namespace {

// The position after the first `count` characters, found within the
// window of the text's start that `count` characters may fill; the text's
// length when it ends first.
qsizetype positionAfter(const QString& text, int count)
{
    if (count <= 0)
        return 0;
    const qsizetype window = std::min<qsizetype>(text.size(), (qsizetype(count) + 1) * maxUnitsPerCharacter);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QStringView(text).left(window));
    qsizetype position = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text.size();
        // The window's end is no boundary of a text that goes on.
        if (next == window && window < text.size())
            return position;
        position = next;
    }
    return position;
}

} // namespace

QString left(const QString& text, int count)
{
    return text.left(positionAfter(text, count));
}

qsizetype leftSize(const QString& text, int count)
{
    return positionAfter(text, count);
}

bool longerThan(const QString& text, int count)
{
    return positionAfter(text, count) < text.size();
}

} // namespace quorvane::PerceivedText

#include "store/PerceivedText.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <atomic>

namespace quorvane::PerceivedText {

namespace {

std::atomic<quint64> s_normalizedUnits{0};

QString normalized(const QString& text, QString::NormalizationForm form)
{
    s_normalizedUnits.fetch_add(quint64(text.size()), std::memory_order_relaxed);
    return text.normalized(form);
}

} // namespace

quint64 normalizedUnits() { return s_normalizedUnits.load(std::memory_order_relaxed); }

QString canonical(const QString& text) { return normalized(text, QString::NormalizationForm_C); }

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
    return normalized(a, QString::NormalizationForm_D) == normalized(b, QString::NormalizationForm_D);
}

namespace {

// A code unit below U+0300 other than a carriage return is one whole
// character unless the unit after it joins it; the units that join others
// (marks, joiners, Hangul vowels, halves of emoji) all lie at U+0300 and
// above, and a line feed joins only a carriage return.
bool standsAlone(QChar unit)
{
    return unit.unicode() < 0x300 && unit != u'\r';
}

qsizetype boundedCharacters(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace

int length(const QString& text)
{
    // Between two units that stand alone there is always a boundary: only
    // the stretches around other units go through the Unicode rules, so
    // that the many letters of a long text are counted at the pace of a
    // loop over them.
    const QStringView view(text);
    const qsizetype size = view.size();
    qsizetype count = 0;
    qsizetype i = 0;
    while (i < size) {
        qsizetype run = i;
        while (run < size && standsAlone(view[run]))
            ++run;
        if (run == size)
            return int(count + run - i);
        // The last unit of the run may be joined by the one after it: the
        // stretch for the rules starts there, and ends between two units
        // that stand alone, or at the text's end.
        const qsizetype start = run > i ? run - 1 : i;
        count += start - i;
        qsizetype end = run + 1;
        while (end < size && !(standsAlone(view[end - 1]) && standsAlone(view[end])))
            ++end;
        count += boundedCharacters(view.sliced(start, end - start));
        i = end;
    }
    return int(count);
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

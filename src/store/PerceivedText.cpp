#include "store/PerceivedText.h"

#include <QTextBoundaryFinder>

namespace quorvane::PerceivedText {

bool equal(const QString& a, const QString& b)
{
    if (a == b)
        return true;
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

QString left(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (int i = 0; i < count; ++i) {
        position = finder.toNextBoundary();
        if (position < 0)
            return text;
    }
    return text.left(position);
}

} // namespace quorvane::PerceivedText

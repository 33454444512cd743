#include "ui/BlankTextWatch.h"

#include <QTextDocument>

#include <algorithm>

namespace quorvane {

BlankTextWatch* BlankTextWatch::attach(QTextDocument* document)
{
    return new BlankTextWatch(document);
}

BlankTextWatch::BlankTextWatch(QTextDocument* document) : QObject(document), m_document(document)
{
    // A document tells the range of a change only once it has a layout.
    document->documentLayout();
    m_firstNonBlank = firstNonBlank(0, -1);
    m_lastNonBlank = m_firstNonBlank < 0 ? -1 : lastNonBlank(m_firstNonBlank, -1);
    connect(document, &QTextDocument::contentsChange, this, &BlankTextWatch::contentsChanged);
}

void BlankTextWatch::contentsChanged(int position, int removed, int added)
{
    const int first = m_firstNonBlank;
    const int last = m_lastNonBlank;
    const int changeEnd = position + added;
    if (first < 0) {
        // All was blank: only the new text can hold something.
        m_firstNonBlank = firstNonBlank(position, changeEnd);
        m_lastNonBlank = m_firstNonBlank < 0 ? -1 : lastNonBlank(m_firstNonBlank, changeEnd);
        Q_EMIT changed();
        return;
    }

    if (position > first) {
        // Behind the first character that counts: nothing before it moved.
    } else if (position + removed <= first) {
        // Everything before `position` is blank and the character that
        // counted is still there, shifted: only the new text can come first.
        const int found = firstNonBlank(position, changeEnd);
        m_firstNonBlank = found >= 0 ? found : first - removed + added;
    } else {
        // The character that counted went: look on from the change.
        m_firstNonBlank = firstNonBlank(position, -1);
    }

    if (m_firstNonBlank < 0) {
        m_lastNonBlank = -1;
    } else if (position > last) {
        // After the last character that counts: only the new text can
        // come later.
        const int found = lastNonBlank(position, changeEnd);
        m_lastNonBlank = found >= 0 ? found : last;
    } else if (position + removed <= last) {
        // Before it: it is still there, shifted, and all after it blank.
        m_lastNonBlank = last - removed + added;
    } else {
        // It went: the new text, or else what stands before the change.
        const int found = lastNonBlank(position, changeEnd);
        m_lastNonBlank = found >= 0 ? found : lastNonBlank(0, position);
    }
    Q_EMIT changed();
}

int BlankTextWatch::textEnd() const
{
    // The document's last character is its closing paragraph mark.
    return m_document->characterCount() - 1;
}

// Character by character through the document's own fragments: a block's
// text() would copy a whole paragraph, which may be all of a long text.
int BlankTextWatch::firstNonBlank(int from, int to) const
{
    const int end = textEnd();
    if (to < 0 || to > end)
        to = end;
    for (int i = std::max(from, 0); i < to; ++i)
        if (!m_document->characterAt(i).isSpace())
            return i;
    return -1;
}

int BlankTextWatch::lastNonBlank(int from, int to) const
{
    const int end = textEnd();
    if (to < 0 || to > end)
        to = end;
    for (int i = to - 1; i >= std::max(from, 0); --i)
        if (!m_document->characterAt(i).isSpace())
            return i;
    return -1;
}

} // namespace quorvane

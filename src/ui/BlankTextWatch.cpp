#include "ui/BlankTextWatch.h"

#include <QTextBlock>
#include <QTextDocument>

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
    connect(document, &QTextDocument::contentsChange, this, &BlankTextWatch::contentsChanged);
}

void BlankTextWatch::contentsChanged(int position, int removed, int added)
{
    if (m_firstNonBlank >= 0 && position > m_firstNonBlank) {
        // Behind the first character that counts: nothing before it moved.
    } else if (m_firstNonBlank >= 0 && position + removed <= m_firstNonBlank) {
        // Everything before `position` is blank and the character that
        // counted is still there, shifted: only the new text can come first.
        const int found = firstNonBlank(position, position + added);
        m_firstNonBlank = found >= 0 ? found : m_firstNonBlank - removed + added;
    } else if (m_firstNonBlank < 0) {
        // All was blank: only the new text can hold something.
        m_firstNonBlank = firstNonBlank(position, position + added);
    } else {
        // The character that counted went: look on from the change.
        m_firstNonBlank = firstNonBlank(position, -1);
    }
    Q_EMIT changed();
}

int BlankTextWatch::firstNonBlank(int from, int to) const
{
    // The document's last character is its closing paragraph mark.
    const int end = m_document->characterCount() - 1;
    if (to < 0 || to > end)
        to = end;
    from = std::max(from, 0);
    for (QTextBlock block = m_document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const QString text = block.text();
        const int start = block.position();
        for (int i = std::max(from - start, 0); i < text.size() && start + i < to; ++i)
            if (!text.at(i).isSpace())
                return start + i;
    }
    return -1;
}

} // namespace quorvane

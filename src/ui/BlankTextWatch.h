#pragma once

#include <QObject>

class QTextDocument;

namespace quorvane {

// Whether a document holds nothing but blanks and line breaks, and how
// long its text is once trimmed of them at both ends, kept up to date from
// the range of each change. It remembers where the first and the last
// other characters are, so a keystroke between them costs nothing and one
// outside them looks only at what was typed: an editor can enable its save
// button or check a length limit on every keystroke whatever the length of
// its text.
class BlankTextWatch : public QObject {
    Q_OBJECT
public:
    // Watches `document` for as long as both live; the watch is a child of
    // the document.
    static BlankTextWatch* attach(QTextDocument* document);

    bool isBlank() const { return m_firstNonBlank < 0; }
    // The length of the text trimmed as QString::trimmed() trims it, in
    // UTF-16 units.
    int trimmedLength() const { return isBlank() ? 0 : m_lastNonBlank - m_firstNonBlank + 1; }

Q_SIGNALS:
    // After any change of the document, once the answer is up to date.
    void changed();

private:
    explicit BlankTextWatch(QTextDocument* document);
    void contentsChanged(int position, int removed, int added);
    // The first character at or after `from` and before `to` (-1: to the
    // end) that is not blank, or -1.
    int firstNonBlank(int from, int to) const;
    // The last such character, looking back from `to`.
    int lastNonBlank(int from, int to) const;
    int textEnd() const;

    QTextDocument* m_document;
    int m_firstNonBlank = -1;
    int m_lastNonBlank = -1;
};

} // namespace quorvane

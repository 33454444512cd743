#include "ui/DisplayBreaks.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace quorvane::DisplayBreaks {

namespace {

// The block-format property that marks a block continuing a cut line.
constexpr int kContinues = QTextFormat::UserProperty + 0x51;
// Set on a document once cuts may be in it.
constexpr const char* kHasCuts = "quorvaneDisplayCuts";
// How far back from a cut's furthest place a blank or comma is looked for.
constexpr qsizetype kLookBack = 200;

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}

QTextBlockFormat marked(QTextBlockFormat format, bool continues)
{
    if (continues)
        format.setProperty(kContinues, true);
    else
        format.clearProperty(kContinues);
    return format;
}

// Where the character the eye sees as one (a letter and its marks, an
// emoji and its modifiers, a flag) that holds `at` begins, so that a cut
// never parts them: Delete at a cut then takes the whole character. Only a
// short stretch before `at` is read, which bounds the cost; a cluster longer
// than that is still cut between code points, never inside a surrogate pair.
qsizetype characterStartAtOrBefore(const QString& text, qsizetype at, qsizetype lineStart)
{
    constexpr qsizetype kReach = 64;
    const qsizetype from = std::max(lineStart, at - kReach);
    const qsizetype to = std::min(text.size(), at + kReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(at - from);
    qsizetype cut = at;
    if (!finder.isAtBoundary()) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous > 0)
            cut = from + previous;
    }
    if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return cut;
}

} // namespace

QList<qsizetype> cutsIn(const QString& text, qsizetype longest)
{
    QList<qsizetype> cuts;
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    while (lineStart < size) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < size && !isLineEnd(text.at(lineEnd)))
            ++lineEnd;
        qsizetype start = lineStart;
        while (lineEnd - start > longest) {
            qsizetype cut = start + longest;
            for (qsizetype at = cut; at > cut - kLookBack && at > start + 1; --at) {
                const QChar before = text.at(at - 1);
                if (before == QLatin1Char(' ') || before == QLatin1Char(',') || before == QLatin1Char('\t')) {
                    cut = at;
                    break;
                }
            }
            cut = characterStartAtOrBefore(text, cut, start);
            cuts.append(cut);
            start = cut;
        }
        lineStart = lineEnd + 1;
    }
    return cuts;
}

bool hasCuts(const QTextDocument* document)
{
    return document && document->property(kHasCuts).toBool();
}

bool continuesLine(const QTextBlock& block)
{
    return block.isValid() && block.blockFormat().boolProperty(kContinues);
}

void fill(QTextDocument* document, const QString& text, qsizetype longest)
{
    const QList<qsizetype> cuts = cutsIn(text, longest);
    if (cuts.isEmpty()) {
        document->setPlainText(text);
        return;
    }
    QString shown;
    shown.reserve(text.size() + cuts.size());
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        shown.append(QStringView(text).mid(from, cut - from));
        shown.append(QChar::ParagraphSeparator);
        from = cut;
    }
    shown.append(QStringView(text).mid(from));
    document->setProperty(kHasCuts, true);
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->setPlainText(shown);
    // Each cut made a block; where the block starts in the shown text tells
    // which. The document keeps a CR LF as one break, so the places are
    // followed block by block rather than counted.
    qsizetype start = 0;
    qsizetype next = 0;
    for (QTextBlock block = document->begin(); block.isValid() && next < cuts.size(); block = block.next()) {
        if (start == cuts.at(next) + next + 1) {
            QTextCursor(block).setBlockFormat(marked(block.blockFormat(), true));
            ++next;
        }
        const qsizetype end = start + block.length() - 1;
        const bool crLf = end + 1 < shown.size() && shown.at(end) == QLatin1Char('\r') && shown.at(end + 1) == QLatin1Char('\n');
        start = end + (crLf ? 2 : 1);
    }
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
}

QString text(const QTextDocument* document, int from, int to)
{
    if (!document)
        return {};
    QString joined;
    QTextBlock block = document->findBlock(from);
    while (block.isValid() && block.position() <= to) {
        const int start = std::max(from, block.position());
        const int end = std::min(to, block.position() + block.length() - 1);
        if (block.position() > from && !continuesLine(block))
            joined.append(QLatin1Char('\n'));
        if (end > start)
            joined.append(QStringView(block.text()).mid(start - block.position(), end - start));
        block = block.next();
    }
    return joined;
}

QString text(const QTextDocument* document)
{
    if (!document)
        return {};
    return text(document, 0, document->characterCount() - 1);
}

namespace {

void setContinues(const QTextBlock& block, bool continues)
{
    if (continuesLine(block) != continues)
        QTextCursor(block).setBlockFormat(marked(block.blockFormat(), continues));
}

// A cut where the cursor stands, the cursor after it.
void insertCut(QTextCursor& cursor)
{
    cursor.insertBlock(marked(cursor.blockFormat(), true));
}

// Takes out the break between two neighbouring paragraphs. The joined one
// starts a line where the first did; Qt keeps the first's format, or the
// second's when the first is empty, so both carry the first's mark.
void join(const QTextBlock& first, const QTextBlock& second)
{
    setContinues(second, continuesLine(first));
    QTextCursor separator(second);
    separator.setPosition(second.position() - 1, QTextCursor::KeepAnchor);
    separator.removeSelectedText();
}

// Puts right the paragraph an edit ended in: the first one starts the
// text rather than continue a line, and an empty one next to a cut, which
// would show a line break the text does not have, joins the paragraph
// across the cut.
void settle(QTextBlock block)
{
    const QTextDocument* document = block.document();
    if (!block.previous().isValid())
        setContinues(block, false);
    while (block.length() == 1) {
        const int number = block.blockNumber();
        if (continuesLine(block)) {
            join(block.previous(), block);
            block = document->findBlockByNumber(number - 1);
        } else if (continuesLine(block.next())) {
            join(block, block.next());
            block = document->findBlockByNumber(number);
        } else {
            break;
        }
    }
}

// How long the text's first paragraph is: up to its first line end or cut.
qsizetype firstParagraphLength(QStringView text, const QList<qsizetype>& cuts)
{
    const qsizetype end = cuts.isEmpty() ? text.size() : cuts.first();
    for (qsizetype at = 0; at < end; ++at)
        if (isLineEnd(text.at(at)))
            return at;
    return end;
}

} // namespace

// No edit here cuts again the paragraphs it touches: where the text it
// joins would pass the limit, a cut stays (or is put) at the place of the
// edit, and the cuts around it stay where they were. Every mark is set
// before the text changes. So an edit's last change is at the caret, where
// Qt's redo puts the caret.

void beginEdit(QTextCursor& cursor)
{
    // An edit block begun by a cursor is undone with the caret where that
    // cursor stood.
    if (cursor.position() < cursor.anchor()) {
        const int start = cursor.position();
        const int end = cursor.anchor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    }
    cursor.beginEditBlock();
}

void remove(QTextCursor& cursor)
{
    if (!cursor.hasSelection())
        return;
    QTextDocument* document = cursor.document();
    if (!hasCuts(document)) {
        cursor.removeSelectedText();
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextBlock first = document->findBlock(start);
    const QTextBlock last = document->findBlock(end);
    const int head = start - first.position();
    const int tail = last.position() + last.length() - 1 - end;
    beginEdit(cursor);
    if (first != last && head > 0 && tail > 0 && head + tail > longestShownLine) {
        // Joined, what is left on both sides would pass the limit: a cut
        // parts them, the caret before it.
        cursor.removeSelectedText();
        insertCut(cursor);
        cursor.setPosition(cursor.position() - 1);
    } else {
        // One paragraph is left, in the line the selection starts in. Qt
        // gives it the format of the paragraph the selection ends in when
        // it starts at a paragraph's start: that one takes the mark first.
        if (head == 0 && first != last)
            setContinues(last, continuesLine(first));
        cursor.removeSelectedText();
        settle(cursor.block());
    }
    cursor.endEditBlock();
}

void insertLineFeed(QTextCursor& cursor)
{
    insert(cursor, QStringLiteral("\n"));
}

void beginInsert(QTextCursor& cursor, QStringView text, const QList<qsizetype>& cuts)
{
    remove(cursor);
    QTextDocument* document = cursor.document();
    if (!cuts.isEmpty())
        document->setProperty(kHasCuts, true);
    if (!hasCuts(document) || text.isEmpty())
        return;
    const int head = cursor.positionInBlock();
    const qsizetype first = firstParagraphLength(text, cuts);
    if (head == 0 && first == 0 && continuesLine(cursor.block())) {
        // A line ended at a cut ends on its near side, the paragraph beyond
        // going on after the text.
        cursor.setPosition(cursor.position() - 1);
    } else if (head > 0 && first > 0 && head + first > longestShownLine) {
        // What stands before the caret and the text's first paragraph
        // would pass the limit together.
        insertCut(cursor);
    }
}

void insertPart(QTextCursor& cursor, QStringView part, const QList<qsizetype>& cuts)
{
    auto insertRun = [&](QStringView run) {
        if (run.isEmpty())
            return;
        // A block made from a line feed copies the mark of the one it is
        // cut from, and is a real line: the first is made unmarked, and
        // those after it copy it.
        const bool inherits = continuesLine(cursor.block());
        qsizetype lineEnd = 0;
        while (inherits && lineEnd < run.size() && !isLineEnd(run.at(lineEnd)))
            ++lineEnd;
        if (!inherits || lineEnd == run.size()) {
            cursor.insertText(run.toString());
            return;
        }
        if (lineEnd > 0)
            cursor.insertText(run.left(lineEnd).toString());
        const bool crLf = run.at(lineEnd) == QLatin1Char('\r') && lineEnd + 1 < run.size()
                          && run.at(lineEnd + 1) == QLatin1Char('\n');
        cursor.insertBlock(marked(cursor.blockFormat(), false));
        const QStringView rest = run.mid(lineEnd + (crLf ? 2 : 1));
        if (!rest.isEmpty())
            cursor.insertText(rest.toString());
    };
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        insertRun(part.mid(from, cut - from));
        insertCut(cursor);
        from = cut;
    }
    insertRun(part.mid(from));
}

void endInsert(QTextCursor& cursor)
{
    if (!hasCuts(cursor.document()))
        return;
    const QTextBlock block = cursor.block();
    const int head = cursor.positionInBlock();
    if (head > 0 && head < block.length() - 1 && block.length() - 1 > longestShownLine) {
        // The text's last paragraph and what stood after the caret would
        // pass the limit together; the caret stays before the cut.
        insertCut(cursor);
        cursor.setPosition(cursor.position() - 1);
        return;
    }
    // A line feed ending the text may have left an empty paragraph before
    // a cut.
    settle(block);
}

void insert(QTextCursor& cursor, const QString& text)
{
    beginEdit(cursor);
    const QList<qsizetype> cuts = cutsIn(text);
    beginInsert(cursor, text, cuts);
    insertPart(cursor, text, cuts);
    endInsert(cursor);
    cursor.endEditBlock();
}

qsizetype longestBlock(const QTextDocument* document)
{
    qsizetype longest = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        longest = std::max<qsizetype>(longest, block.length() - 1);
    return longest;
}

} // namespace quorvane::DisplayBreaks

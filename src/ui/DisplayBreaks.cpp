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

// Cuts the block again where it has grown past the limit, from its end so
// that the places before stay where they are.
void recut(QTextBlock block)
{
    if (block.length() - 1 <= longestShownLine)
        return;
    const QList<qsizetype> cuts = cutsIn(block.text());
    for (auto cut = cuts.crbegin(); cut != cuts.crend(); ++cut) {
        QTextCursor at(block);
        at.setPosition(block.position() + int(*cut));
        at.insertBlock(marked(block.blockFormat(), true));
    }
}

// An empty paragraph next to a cut shows a line break the text does not
// have: it joins the paragraph across the cut, and the joined one starts
// a line where the first of the two did.
void dropIfEmpty(const QTextBlock& block)
{
    if (block.length() != 1)
        return;
    QTextBlock first = block;
    if (continuesLine(block))
        first = block.previous();
    else if (!continuesLine(block.next()))
        return;
    const QTextBlock second = first.next();
    // Either block's format may be the one left: both carry the first's mark.
    QTextCursor(second).setBlockFormat(marked(second.blockFormat(), continuesLine(first)));
    QTextCursor separator(second);
    separator.setPosition(second.position() - 1, QTextCursor::KeepAnchor);
    separator.removeSelectedText();
}

} // namespace

void remove(QTextCursor& cursor)
{
    if (!cursor.hasSelection())
        return;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (hasCuts(cursor.document())) {
        dropIfEmpty(cursor.block());
        recut(cursor.block());
    }
    cursor.endEditBlock();
}

void insertLineFeed(QTextCursor& cursor)
{
    cursor.beginEditBlock();
    remove(cursor);
    // The new block would copy the mark of the one it is cut from.
    cursor.insertBlock(marked(cursor.blockFormat(), false));
    cursor.endEditBlock();
}

void beginInsert(QTextCursor& cursor, bool textHasCuts)
{
    remove(cursor);
    if (textHasCuts)
        cursor.document()->setProperty(kHasCuts, true);
}

void insertPart(QTextCursor& cursor, QStringView part, const QList<qsizetype>& cuts)
{
    QTextDocument* document = cursor.document();
    auto insertRun = [&](QStringView run) {
        if (run.isEmpty())
            return;
        // Blocks made from the run's line feeds copy the mark of the one
        // they are cut from, and are real lines.
        const bool inherits = continuesLine(cursor.block());
        const int before = cursor.blockNumber();
        cursor.insertText(run.toString());
        if (!inherits)
            return;
        for (QTextBlock block = document->findBlockByNumber(before + 1);
             block.isValid() && block.blockNumber() <= cursor.blockNumber(); block = block.next())
            if (continuesLine(block))
                QTextCursor(block).setBlockFormat(marked(block.blockFormat(), false));
    };
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        insertRun(part.mid(from, cut - from));
        cursor.insertBlock(marked(cursor.blockFormat(), true));
        from = cut;
    }
    insertRun(part.mid(from));
}

void endInsert(QTextCursor& cursor, int firstBlock)
{
    QTextDocument* document = cursor.document();
    if (!hasCuts(document))
        return;
    // What stood before the caret and after it joins the text's first and
    // last paragraphs: cut again where they pass the limit, the last first
    // so that the first stays where it is.
    const QTextBlock first = document->findBlockByNumber(firstBlock);
    const QTextBlock last = cursor.block();
    recut(last);
    if (first != last)
        recut(first);
}

void insert(QTextCursor& cursor, const QString& text)
{
    cursor.beginEditBlock();
    const QList<qsizetype> cuts = cutsIn(text);
    beginInsert(cursor, !cuts.isEmpty());
    const int firstBlock = cursor.blockNumber();
    insertPart(cursor, text, cuts);
    endInsert(cursor, firstBlock);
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

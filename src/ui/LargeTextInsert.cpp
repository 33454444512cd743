#include "ui/LargeTextInsert.h"

#include "ui/DisplayBreaks.h"
#include "ui/LargeUndoStep.h"

#include <QFutureWatcher>
#include <QPlainTextEdit>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quorvane {

LargeTextInsert::LargeTextInsert(QPlainTextEdit* editor)
    : EditorKeyHold(editor)
{
}

LargeTextInsert* LargeTextInsert::of(const QPlainTextEdit* editor)
{
    return editor->findChild<LargeTextInsert*>(QString(), Qt::FindDirectChildrenOnly);
}

void LargeTextInsert::start(QPlainTextEdit* editor, const QString& text)
{
    LargeTextInsert* insert = of(editor);
    if (!insert)
        insert = new LargeTextInsert(editor);
    insert->m_queue.push_back(text);
    if (insert->m_queue.size() == 1)
        insert->prepareNext();
}

bool LargeTextInsert::isUnderWay(const QPlainTextEdit* editor)
{
    return of(editor) != nullptr || LargeUndoStep::isUnderWay(editor);
}

void LargeTextInsert::prepareNext()
{
    auto* watcher = new QFutureWatcher<QList<qsizetype>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        begin(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                         [text = m_queue.front()] { return DisplayBreaks::cutsIn(text); }));
}

void LargeTextInsert::begin(const QList<qsizetype>& cuts)
{
    if (!editor())
        return;
    m_cuts = cuts;
    m_at = 0;
    m_nextCut = 0;
    m_cursor = editor()->textCursor();
    // The first part's edit opens with the selection's removal.
    DisplayBreaks::beginEdit(m_cursor);
    LargeUndoStep::markFirst(editor(), m_cursor);
    DisplayBreaks::beginInsert(m_cursor, m_queue.front(), cuts);
    insertPart();
}

void LargeTextInsert::insertPart()
{
    if (!editor())
        return;
    // A document put in meanwhile (a text set whole) ends the insertion.
    if (editor()->document() != m_cursor.document()) {
        m_queue.clear();
        finish();
        return;
    }
    const QString& text = m_queue.front();
    qsizetype end = std::min(m_at + partLength, text.size());
    // A CR LF is one line break only when it goes in whole; a surrogate
    // pair goes in whole too.
    if (end < text.size() && text.at(end - 1) == QLatin1Char('\r') && text.at(end) == QLatin1Char('\n'))
        ++end;
    else if (end < text.size() && text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate())
        --end;
    QList<qsizetype> cuts;
    for (; m_nextCut < m_cuts.size() && m_cuts.at(m_nextCut) < end; ++m_nextCut)
        cuts.append(m_cuts.at(m_nextCut) - m_at);
    // Every part is an edit of its own, that an undo takes out in bounded
    // time; the marks make them one step.
    if (m_at > 0)
        m_cursor.beginEditBlock();
    // The last part is marked before it changes anything: Qt's redo puts
    // the caret where an edit's last change was, which a mark has none of.
    if (end == text.size())
        LargeUndoStep::markLast(editor(), m_cursor);
    DisplayBreaks::insertPart(m_cursor, QStringView(text).mid(m_at, end - m_at), cuts);
    const bool last = end == text.size() && m_queue.size() == 1;
    if (end == text.size())
        DisplayBreaks::endInsert(m_cursor);
    // Those who look at the editor as the last part is told see it done.
    if (last)
        release();
    m_cursor.endEditBlock();
    m_at = end;
    if (m_at < text.size()) {
        // The next part on a later turn, after the input and painting due.
        QMetaObject::invokeMethod(this, &LargeTextInsert::insertPart, Qt::QueuedConnection);
        return;
    }
    editor()->setTextCursor(m_cursor);
    m_queue.erase(m_queue.begin());
    if (!m_queue.empty())
        prepareNext();
    else
        finish();
}

void LargeTextInsert::finish()
{
    if (parent())
        release();
    typeHeldKeys();
}

} // namespace quorvane

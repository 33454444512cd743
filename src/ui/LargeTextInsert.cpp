#include "ui/LargeTextInsert.h"

#include "ui/DisplayBreaks.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quorvane {

LargeTextInsert::LargeTextInsert(QPlainTextEdit* editor)
    : QObject(editor)
    , m_editor(editor)
    , m_wasReadOnly(editor->isReadOnly())
{
    // No paste, drop or menu edit may land inside the text going in.
    editor->setReadOnly(true);
    editor->installEventFilter(this);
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
    return of(editor) != nullptr;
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
    if (!m_editor)
        return;
    m_cuts = cuts;
    m_at = 0;
    m_nextCut = 0;
    m_cursor = m_editor->textCursor();
    // The first part's edit opens with the selection's removal.
    m_cursor.beginEditBlock();
    DisplayBreaks::beginInsert(m_cursor, !cuts.isEmpty());
    m_firstBlock = m_cursor.blockNumber();
    insertPart();
}

void LargeTextInsert::insertPart()
{
    if (!m_editor)
        return;
    // A document put in meanwhile (a text set whole) ends the insertion.
    if (m_editor->document() != m_cursor.document()) {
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
    // Every later part joins the first edit: one undo takes the whole text
    // out.
    if (m_at > 0)
        m_cursor.joinPreviousEditBlock();
    DisplayBreaks::insertPart(m_cursor, QStringView(text).mid(m_at, end - m_at), cuts);
    const bool last = end == text.size() && m_queue.size() == 1;
    if (end == text.size())
        DisplayBreaks::endInsert(m_cursor, m_firstBlock);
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
    m_editor->setTextCursor(m_cursor);
    m_queue.erase(m_queue.begin());
    if (!m_queue.empty())
        prepareNext();
    else
        finish();
}

void LargeTextInsert::release()
{
    // Gone from the editor: a held key may start another insertion.
    setParent(nullptr);
    deleteLater();
    if (!m_editor)
        return;
    m_editor->removeEventFilter(this);
    if (m_editor->isReadOnly())
        m_editor->setReadOnly(m_wasReadOnly);
}

void LargeTextInsert::finish()
{
    if (parent())
        release();
    const QPointer<QPlainTextEdit> editor = m_editor;
    if (!editor)
        return;
    editor->ensureCursorVisible();
    // Typed as the user typed them: not spontaneous, a held key is offered
    // to the window's shortcuts before the editor takes it.
    for (const std::unique_ptr<QKeyEvent>& held : std::exchange(m_heldKeys, {})) {
        if (!editor)
            return;
        QKeyEvent key(held->type(), held->key(), held->modifiers(), held->text(), held->isAutoRepeat(),
                      ushort(held->count()));
        QCoreApplication::sendEvent(editor, &key);
    }
}

bool LargeTextInsert::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editor)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The key waits for the text, whatever shortcut it is: none may act
        // on the text half in.
        event->accept();
        return true;
    case QEvent::KeyPress:
        m_heldKeys.emplace_back(static_cast<QKeyEvent*>(event)->clone());
        return true;
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

} // namespace quorvane

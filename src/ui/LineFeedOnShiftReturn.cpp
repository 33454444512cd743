#include "ui/LineFeedOnShiftReturn.h"

#include "ui/DisplayBreaks.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace quorvane::LineFeedOnShiftReturn {

namespace {

class Filter : public QObject {
public:
    explicit Filter(QPlainTextEdit* editor)
        : QObject(editor)
        , m_editor(editor)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_editor || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The desktop's own binding for a soft line break (Shift+Return,
        // Shift+Enter).
        if (!key->matches(QKeySequence::InsertLineSeparator))
            return false;
        key->accept();
        if (m_editor->isReadOnly())
            return true;
        // What Return types: a new block, which the text reads as "\n".
        QTextCursor cursor = m_editor->textCursor();
        DisplayBreaks::insertLineFeed(cursor);
        m_editor->setTextCursor(cursor);
        m_editor->ensureCursorVisible();
        return true;
    }

private:
    QPlainTextEdit* m_editor;
};

} // namespace

void install(QPlainTextEdit* editor)
{
    if (editor)
        editor->installEventFilter(new Filter(editor));
}

} // namespace quorvane::LineFeedOnShiftReturn

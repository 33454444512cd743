/*
 * Builds the card and reduces its buttons, keys and backdrop clicks to two signals, saved() and
 * cancelled(). Edits and the arrival of a text laid out in the background both lead to canSave(),
 * which switches the Save button. The button and Ctrl+Return meet in save(), which asks canSave()
 * once more before it emits the draft. The chord is caught in two places: eventFilter() sees it
 * before the editor does, keyPressEvent() when it reaches the card itself.
 */
#include "picker/ContentEditorDialog.h"

#include "ui/Theme.h"
#include "ui/DialogButton.h"
#include "picker/DialogTextEditor.h"
#include "ui/SymbolView.h"
#include "ui/PlainTextContent.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr int kHeaderSpacing = 6;
constexpr int kButtonSpacing = 8;

// Keys of the number pad carry KeypadModifier, so it is masked out to let Ctrl+Enter there count
// as well. The comparison is exact: Ctrl+Shift+Return is no save chord.
bool isSaveChord(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::ControlModifier;
}

} // namespace

ContentEditorDialog::ContentEditorDialog(const QString& initialText, QWidget* parent)
    : EditorDialogFrame(maxCardWidth, parent)
    , m_title(new QLabel(QStringLiteral("Edit text"), card()))
    , m_editor(new DialogTextEditor(13, 8, 140, 320, card()))
    , m_cancel(new DialogButton(QStringLiteral("Cancel"), DialogButton::Look::plain, card()))
    , m_save(new DialogButton(QStringLiteral("Save"), DialogButton::Look::prominent, card()))
{
    m_title->setFont(Theme::Typography::header());
    m_title->setTextFormat(Qt::PlainText);
    QPalette colors = m_title->palette();
    colors.setColor(QPalette::WindowText, Theme::primaryText());
    m_title->setPalette(colors);

    auto* header = new QHBoxLayout;
    header->setSpacing(kHeaderSpacing);
    header->addWidget(new SymbolView(QStringLiteral("pencil"), Theme::metadataText(), 14, 0, card()));
    header->addWidget(m_title);
    header->addStretch();

    m_editor->setAccessibleName(QStringLiteral("Text"));
    // Ctrl+Return is the save chord, not a line break.
    m_editor->installEventFilter(this);
    setAccessibleName(m_title->text());
    m_save->setToolTip(QStringLiteral("Save (Ctrl+Return)"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonSpacing);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);

    QVBoxLayout* rows = cardLayout();
    rows->addLayout(header);
    rows->addWidget(m_editor);
    rows->addLayout(buttons);

    // canSave() depends on loading as well as on the text, so both signals are needed. They are
    // connected before setText(), so that one emitted during that call is not missed.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { m_save->setEnabled(canSave()); });
    connect(m_editor, &DialogTextEditor::textShown, this, [this] { m_save->setEnabled(canSave()); });
    // A long text is laid out on a worker: the card shows at once.
    m_editor->setText(initialText);
    connect(m_cancel, &DialogButton::clicked, this, &ContentEditorDialog::cancelled);
    connect(m_save, &DialogButton::clicked, this, &ContentEditorDialog::save);
    connect(this, &EditorDialogFrame::backdropClicked, this, &ContentEditorDialog::cancelled);
    // Sets the first state by hand, in case setText() has emitted nothing yet.
    m_save->setEnabled(canSave());
}

QString ContentEditorDialog::draft() const
{
    return PlainTextContent::of(m_editor->document());
}

bool ContentEditorDialog::canSave() const
{
    // While a long text is loading the editor is empty; saving then would hand back a draft
    // without the item's text.
    return !m_editor->isLoadingText() && !m_editor->isBlank();
}

void ContentEditorDialog::save()
{
    // The key chord does not pass through the button, so its disabled state alone would not stop a
    // blank draft.
    if (canSave())
        Q_EMIT saved(draft());
}

void ContentEditorDialog::showEvent(QShowEvent* event)
{
    // The focus is set from the event loop, after the show event has been handled. With the editor
    // as context, the call is dropped if the editor is destroyed first.
    EditorDialogFrame::showEvent(event);
    // The caret is in the text as soon as the card is on screen.
    QTimer::singleShot(0, m_editor, [editor = m_editor] { editor->setFocus(Qt::OtherFocusReason); });
}

bool ContentEditorDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The chord is swallowed even when save() refuses, so Ctrl+Return in a blank text does not
    // reach the editor.
    if (watched == m_editor && event->type() == QEvent::KeyPress && isSaveChord(static_cast<QKeyEvent*>(event))) {
        save();
        return true;
    }
    return EditorDialogFrame::eventFilter(watched, event);
}

void ContentEditorDialog::keyPressEvent(QKeyEvent* event)
{
    if (isSaveChord(event)) {
        save();
        return;
    }
    // Only a bare Escape cancels; with Shift, for example, it goes on to the frame like other
    // keys.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_Escape && plain && !m_editor->hasFocus()) {
        Q_EMIT cancelled();
        return;
    }
    EditorDialogFrame::keyPressEvent(event);
}

} // namespace quorvane

/*
 * Builds the snippet form and turns its fields into one of three outcomes when the user saves. The
 * constructor fills the fields from a Setup and connects them; from then on edits to the text
 * switch the save button, and edits to the name take back a shown error. attemptSave() reads the
 * drafts, lets judge() decide, and either emits saved(), shows the name error or does nothing. The
 * dialog never closes itself: saved() and cancelled() are only signals.
 */
#include "picker/SnippetEditorDialog.h"

#include "ui/Motion.h"
#include "ui/Theme.h"
#include "ui/TimingCurves.h"
#include "picker/AccentColorPicker.h"
#include "ui/DialogButton.h"
#include "picker/DialogTextEditor.h"
#include "ui/DialogTextField.h"
#include "ui/SymbolView.h"
#include "ui/PlainTextContent.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr int kHeaderSpacing = 6;
constexpr int kNameBlockSpacing = 4;
constexpr int kErrorIndent = 4;
constexpr int kAboveColors = 2;
constexpr int kButtonSpacing = 8;
constexpr int kErrorMs = 150;

} // namespace

SnippetEditorDialog::Setup SnippetEditorDialog::saveAsSnippet(const QString& content)
{
    return {QStringLiteral("text.quote"), QStringLiteral("Save as Snippet"), QStringLiteral("Save Snippet"),
            QString(), content, std::nullopt, true};
}

SnippetEditorDialog::Setup SnippetEditorDialog::editSnippet(const QString& title, const QString& content,
                                                            std::optional<BoardAccentColor> color)
{
    return {QStringLiteral("pencil"), QStringLiteral("Edit Snippet"), QStringLiteral("Save"), title, content, color,
            false};
}

SnippetEditorDialog::SaveOutcome SnippetEditorDialog::judge(const QString& title, const QString& content,
                                                            bool requiresTitle)
{
    // The name is checked first: with both fields blank, a required name gives nameRequired, an
    // optional one gives nothing. Spaces alone count as blank in both.
    if (requiresTitle && title.trimmed().isEmpty())
        return SaveOutcome::nameRequired;
    if (content.trimmed().isEmpty())
        return SaveOutcome::nothing;
    return SaveOutcome::save;
}

// The parts are all children of card(), which the frame has to provide before the first of them is
// made, so the base comes first in the list.
SnippetEditorDialog::SnippetEditorDialog(const Setup& setup, QWidget* parent)
    : EditorDialogFrame(maxCardWidth, parent)
    , m_requiresTitle(setup.requiresTitle)
    , m_title(textLabel(setup.headerTitle, Theme::Typography::header(), Theme::primaryText(), card()))
    , m_notice(textLabel(QString(), Theme::font(11), Theme::orange(), card()))
    , m_name(new DialogTextField(card()))
    , m_error(textLabel(QStringLiteral("Snippet name required"), Theme::font(11), Theme::danger(), card()))
    , m_content(new DialogTextEditor(12, 6, 80, 140, card()))
    , m_colors(new AccentColorPicker(setup.initialColor, card()))
    , m_cancel(new DialogButton(QStringLiteral("Cancel"), DialogButton::Look::plain, card()))
    , m_save(new DialogButton(setup.saveButtonTitle, DialogButton::Look::prominent, card()))
{
    auto* header = new QHBoxLayout;
    header->setSpacing(kHeaderSpacing);
    header->addWidget(new SymbolView(setup.headerIcon, Theme::metadataText(), 14, 0, card()));
    header->addWidget(m_title);
    header->addStretch();

    m_notice->setWordWrap(true);
    // Hidden until showNotice() gets a text, so it takes no room in the card.
    m_notice->hide();

    m_name->setPlaceholderText(QStringLiteral("Snippet name"));
    m_name->setAccessibleName(QStringLiteral("Snippet name"));
    // Set before textChanged is connected below, so filling in the first name does not run
    // titleEdited().
    m_name->setText(setup.initialTitle);
    m_error->setContentsMargins(kErrorIndent, 0, 0, 0);
    m_error->hide();
    auto* nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(kNameBlockSpacing);
    nameBlock->addWidget(m_name);
    nameBlock->addWidget(m_error);

    m_content->setPlaceholderText(QStringLiteral("Content..."));
    m_content->setAccessibleName(QStringLiteral("Snippet text"));

    // The dialog answers to its title; a click beside its card cancels it.
    setAccessibleName(setup.headerTitle);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonSpacing);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);

    QVBoxLayout* rows = cardLayout();
    rows->addLayout(header);
    rows->addWidget(m_notice);
    rows->addLayout(nameBlock);
    rows->addWidget(m_content);
    rows->addSpacing(kAboveColors);
    rows->addWidget(m_colors);
    rows->addLayout(buttons);

    // Connected before the content is set, so that a text shown during or after setText() reaches
    // contentEdited().
    connect(m_name, &QLineEdit::textChanged, this, &SnippetEditorDialog::titleEdited);
    connect(m_content, &QPlainTextEdit::textChanged, this, &SnippetEditorDialog::contentEdited);
    connect(m_cancel, &DialogButton::clicked, this, &SnippetEditorDialog::cancelled);
    connect(m_save, &DialogButton::clicked, this, &SnippetEditorDialog::attemptSave);
    connect(this, &EditorDialogFrame::backdropClicked, this, &SnippetEditorDialog::cancelled);
    // The text may appear later than setText() returns; the save button is judged again when it
    // does.
    connect(m_content, &DialogTextEditor::textShown, this, &SnippetEditorDialog::contentEdited);
    // A long text is laid out on a worker: the card shows at once.
    m_content->setText(setup.initialContent);
    // Gives the save button its first state without relying on a signal from the editor, which
    // also covers an empty text.
    contentEdited();
}

QString SnippetEditorDialog::titleDraft() const
{
    return m_name->text();
}

QString SnippetEditorDialog::contentDraft() const
{
    return PlainTextContent::of(m_content->document());
}

std::optional<BoardAccentColor> SnippetEditorDialog::colorDraft() const
{
    return m_colors->color();
}

void SnippetEditorDialog::attemptSave()
{
    switch (judge(titleDraft(), contentDraft(), m_requiresTitle)) {
    case SaveOutcome::nameRequired:
        // The dialog stays open with both drafts as they were; titleEdited() takes the error away
        // again.
        setTitleError(true);
        // After this turn, so that the click that saved has let go first.
        QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(Qt::OtherFocusReason); });
        return;
    case SaveOutcome::nothing:
        return;
    case SaveOutcome::save:
        // judge() has already looked at the trimmed content, so what is handed over is never empty
        // there. The title can be empty when none is required.
        Q_EMIT saved(titleDraft().trimmed(), contentDraft().trimmed(), colorDraft());
        return;
    }
}

void SnippetEditorDialog::showNotice(const QString& text)
{
    m_notice->setText(text);
    // An empty text takes the line away again.
    m_notice->setVisible(!text.isEmpty());
}

void SnippetEditorDialog::setTitleError(bool shown)
{
    // A second failed save while the error shows changes nothing, so the fade does not start over.
    if (shown == m_titleError)
        return;
    m_titleError = shown;
    if (!shown) {
        // Gone at once as soon as the name holds something.
        m_name->setErrorShown(false);
        // Removing the effect deletes it, and with it the animation it owns, so a fade still
        // running ends here and the next error starts afresh.
        m_error->setGraphicsEffect(nullptr);
        m_error->hide();
        return;
    }
    m_name->setErrorShown(true, kErrorMs);
    m_error->show();
    // With no time for motion the label simply stands there, already shown, and no effect is made.
    const int ms = Motion::duration(kErrorMs);
    if (ms <= 0)
        return;
    auto* fade = new QGraphicsOpacityEffect(m_error);
    // Fully transparent before the effect is installed, so the label does not flash at full
    // strength before the first step of the animation.
    fade->setOpacity(0);
    m_error->setGraphicsEffect(fade);
    // Owned by the effect it animates, so it cannot outlive its target.
    auto* in = new QPropertyAnimation(fade, "opacity", fade);
    in->setDuration(ms);
    in->setStartValue(0.0);
    in->setEndValue(1.0);
    in->setEasingCurve(TimingCurves::easeOut());
    // Once opaque, the label is painted directly again rather than through an effect.
    connect(in, &QPropertyAnimation::finished, m_error, [error = m_error] { error->setGraphicsEffect(nullptr); });
    in->start(QAbstractAnimation::DeleteWhenStopped);
}

void SnippetEditorDialog::titleEdited()
{
    // Spaces do not clear the error, as judge() would still refuse them: typing " " keeps it,
    // typing "a" removes it.
    if (m_titleError && !titleDraft().trimmed().isEmpty())
        setTitleError(false);
}

// Runs on each edit, when a text has been shown, and once from the constructor.
void SnippetEditorDialog::contentEdited()
{
    // Without a required name an incomplete form cannot be saved at all;
    // with one, a click shows what is missing.
    m_save->setEnabled(m_requiresTitle || !m_content->isBlank());
}

void SnippetEditorDialog::showEvent(QShowEvent* event)
{
    EditorDialogFrame::showEvent(event);
    // The name field takes the keyboard once on screen, the caret after an
    // existing name: what the user types at once is not lost.
    QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(Qt::OtherFocusReason); });
}

void SnippetEditorDialog::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is left out, so it does not turn a bare key press into a modified one.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // No save shortcut: a Return the name field lets through ends here.
        event->accept();
        return;
    case Qt::Key_Escape:
        // With the keyboard in a field, or with a modifier held, Escape falls through to the
        // frame's own handling instead.
        if (plain && !m_name->hasFocus() && !m_content->hasFocus()) {
            Q_EMIT cancelled();
            return;
        }
        break;
    default:
        break;
    }
    EditorDialogFrame::keyPressEvent(event);
}

} // namespace quorvane

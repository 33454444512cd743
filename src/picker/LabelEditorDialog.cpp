/*
 * Builds the card that edits a label and its colour, and reports the outcome by signal. The Save
 * button and a plain Return that reaches the dialog end in save(); the Cancel button, a click on
 * the backdrop and a plain Escape outside the field end in cancel(). The drafts live only in the
 * field and the colour picker, and are read from there when asked for. Each change of the text
 * passes through cutToMaxLength().
 */
#include "picker/LabelEditorDialog.h"

#include "ui/Theme.h"
#include "picker/AccentColorPicker.h"
#include "ui/DialogButton.h"
#include "ui/DialogTextField.h"
#include "ui/SymbolView.h"
#include "store/PerceivedText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr int kMaxCardWidth = 420;
constexpr int kHeaderSpacing = 6;
constexpr int kAboveColors = 2;
constexpr int kButtonSpacing = 8;

} // namespace

// The base class is built before the members, so card() can already be the parent of the parts
// made in the initialiser list.
LabelEditorDialog::LabelEditorDialog(const QString& initialText, std::optional<BoardAccentColor> initialColor,
                                     QWidget* parent)
    : EditorDialogFrame(kMaxCardWidth, parent)
    , m_title(textLabel(initialText.isEmpty() ? QStringLiteral("Add label") : QStringLiteral("Edit label"),
                        Theme::Typography::header(), Theme::primaryText(), card()))
    , m_field(new DialogTextField(card()))
    , m_colors(new AccentColorPicker(initialColor, card()))
    , m_cancel(new DialogButton(QStringLiteral("Cancel"), DialogButton::Look::plain, card()))
    , m_save(new DialogButton(QStringLiteral("Save"), DialogButton::Look::prominent, card()))
{
    auto* header = new QHBoxLayout;
    header->setSpacing(kHeaderSpacing);
    header->addWidget(new SymbolView(QStringLiteral("tag"), Theme::metadataText(), 14, 0, card()));
    header->addWidget(m_title);
    header->addStretch();

    QLabel* help = textLabel(QStringLiteral("A short tag to help you spot this item in history. "
                                            "Stays on your Linux computer."),
                             Theme::Typography::caption(), Theme::subtleText(), card());
    help->setWordWrap(true);

    m_field->setPlaceholderText(QStringLiteral("e.g. PRODUCTION key — handle with care"));
    m_field->setAccessibleName(QStringLiteral("Label"));
    // The dialog answers to its title; a click beside its card cancels it.
    setAccessibleName(m_title->text());
    m_field->setText(initialText);
    // The signal is not connected yet, so an initial text that is too long has to be cut by hand.
    cutToMaxLength();
    connect(m_field, &QLineEdit::textChanged, this, &LabelEditorDialog::cutToMaxLength);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonSpacing);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    connect(m_cancel, &DialogButton::clicked, this, &LabelEditorDialog::cancel);
    connect(m_save, &DialogButton::clicked, this, &LabelEditorDialog::save);
    connect(this, &EditorDialogFrame::backdropClicked, this, &LabelEditorDialog::cancel);

    // The header and button layouts were made without a parent; adding them here hands them to the
    // card's layout.
    QVBoxLayout* rows = cardLayout();
    rows->addLayout(header);
    rows->addWidget(help);
    rows->addWidget(m_field);
    rows->addSpacing(kAboveColors);
    rows->addWidget(m_colors);
    rows->addLayout(buttons);
}

QString LabelEditorDialog::draft() const
{
    return m_field->text();
}

std::optional<BoardAccentColor> LabelEditorDialog::colorDraft() const
{
    return m_colors->color();
}

void LabelEditorDialog::save()
{
    Q_EMIT saved(draft(), colorDraft());
}

void LabelEditorDialog::cancel()
{
    Q_EMIT cancelled();
}

// Cuts by user-perceived characters: of 85 pasted into an empty field, the first 80 stay. Setting
// the cut text emits textChanged and so comes back here once more, where the length check ends it.
void LabelEditorDialog::cutToMaxLength()
{
    const QString text = m_field->text();
    if (PerceivedText::length(text) <= maxLength)
        return;
    const QString cut = PerceivedText::left(text, maxLength);
    // Where the caret was, as far as the text still reaches.
    const int caret = std::min(m_field->cursorPosition(), int(cut.size()));
    m_field->setText(cut);
    // setText() leaves the caret at the end, so without this, typing in the middle of a full label
    // would throw it there.
    m_field->setCursorPosition(caret);
}

// The queued call has the field as its context, so it is dropped if the dialog is deleted first.
void LabelEditorDialog::showEvent(QShowEvent* event)
{
    EditorDialogFrame::showEvent(event);
    // The field can take the keyboard only once the card is on screen.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
}

void LabelEditorDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries the keypad modifier, which is masked out so that it saves as
    // Return does. With Ctrl or Shift held, either key goes to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The field lets Return go on to us, so this serves it too.
        if (plain) {
            save();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (plain && !m_field->hasFocus()) {
            cancel();
            return;
        }
        break;
    default:
        break;
    }
    EditorDialogFrame::keyPressEvent(event);
}

} // namespace quorvane

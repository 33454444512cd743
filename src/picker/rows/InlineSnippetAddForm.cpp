/*
 * Builds a card of two fields and two buttons and turns their use into signals. Each change of the
 * content asks a watch on its document whether it is blank, which switches Save on or off. Save
 * runs both drafts through saved() and emits only when that gives a result, while Cancel is passed
 * straight on as a signal. Neither button clears the fields or hides the form.
 */
#include "picker/rows/InlineSnippetAddForm.h"

#include "ui/BlankTextWatch.h"
#include "ui/LineFeedOnShiftReturn.h"
#include "ui/Theme.h"
#include "ui/DialogButton.h"
#include "ui/DialogTextField.h"
#include "ui/FocusLoop.h"
#include "store/PerceivedText.h"
#include "ui/PlainTextContent.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include "ui/CutLinesTextEdit.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr int kTitleCharacters = 50;

// The content editor on its rounded inset; the editor's own ground is
// clear, so the inset and the placeholder show through.
class ContentEditor : public CutLinesTextEdit {
public:
    explicit ContentEditor(QWidget* parent)
        : CutLinesTextEdit(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setFont(Theme::font(12));
        setPlaceholderText(QStringLiteral("Content..."));
        setAccessibleName(QStringLiteral("Content"));
        // Without this the editor would type a tab character and keep the keyboard.
        setTabChangesFocus(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
        document()->setDocumentMargin(4);
        QPalette colors = palette();
        colors.setColor(QPalette::Text, Theme::primaryText());
        colors.setColor(QPalette::PlaceholderText, Theme::metadataText());
        colors.setColor(QPalette::Highlight, Theme::accent());
        colors.setColor(QPalette::HighlightedText, Qt::white);
        setPalette(colors);
        setMinimumHeight(InlineSnippetAddForm::contentMinHeight);
        LineFeedOnShiftReturn::install(this);
        // Together with the minimum this lets the layout choose a height from 50 to 80 pixels;
        // longer content scrolls.
        setMaximumHeight(InlineSnippetAddForm::contentMaxHeight);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before the base class opens its own on the
            // viewport, since a paint device takes only one active painter at a time. The inset is
            // filled first so that the text lands on top of it.
            QPainter painter(viewport());
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath inset;
            inset.addRoundedRect(QRectF(viewport()->rect()), 6, 6);
            painter.fillPath(inset, Theme::glassInputFill());
        }
        QPlainTextEdit::paintEvent(event);
    }
};

} // namespace

// Members are initialised in the order the header declares them, so m_contentBlank must stay
// declared after m_content, whose document it attaches to.
InlineSnippetAddForm::InlineSnippetAddForm(QWidget* parent)
    : QWidget(parent)
    , m_name(new DialogTextField(this))
    , m_content(new ContentEditor(this))
    , m_cancel(new DialogButton(QStringLiteral("Cancel"), DialogButton::Look::plain, DialogButton::Size::small, this))
    , m_save(new DialogButton(QStringLiteral("Save"), DialogButton::Look::prominent, DialogButton::Size::small, this))
    , m_contentBlank(BlankTextWatch::attach(m_content->document()))
{
    setObjectName(QStringLiteral("InlineSnippetAddForm"));
    setAccessibleName(QStringLiteral("New snippet"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setFont(Theme::font(12));
    m_name->setTextMargins(8, 8, 8, 8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(m_name);
    layout->addWidget(m_content);
    layout->addLayout(buttons);

    // Only the content is watched, since an empty name does not prevent saving.
    connect(m_content, &QPlainTextEdit::textChanged, this, &InlineSnippetAddForm::updateSaveEnabled);
    connect(m_save, &DialogButton::clicked, this, &InlineSnippetAddForm::save);
    connect(m_cancel, &DialogButton::clicked, this, &InlineSnippetAddForm::cancelRequested);
    // Sets the button's first state, as textChanged comes only with a change.
    updateSaveEnabled();
}

std::optional<std::pair<QString, QString>> InlineSnippetAddForm::saved(const QString& titleDraft,
                                                                       const QString& contentDraft)
{
    // The content is trimmed before the name is derived from it, so a derived name never starts
    // with blanks. An empty name with the content "  git status" gives "git status" for both.
    const QString content = contentDraft.trimmed();
    if (content.isEmpty())
        return std::nullopt;
    QString title = titleDraft.trimmed();
    if (title.isEmpty())
        title = PerceivedText::left(content, kTitleCharacters);
    return std::make_pair(title, content);
}

void InlineSnippetAddForm::updateSaveEnabled()
{
    // Per keystroke: the watch looks only at what changed, not the whole text.
    m_save->setEnabled(!m_contentBlank->isBlank());
}

// Reads the drafts at the moment of the press. saved() tests the content itself, so a blank draft
// emits nothing whatever state the button is in.
void InlineSnippetAddForm::save()
{
    if (const auto result = saved(m_name->text(), PlainTextContent::of(m_content->document())))
        Q_EMIT saveRequested(result->first, result->second);
}

// Qt hands Tab and Shift+Tab from a child widget up to its parent, so the override here serves the
// fields and buttons as well. Returning true marks the key as used; with false it would go on as
// an ordinary key press.
bool InlineSnippetAddForm::focusNextPrevChild(bool next)
{
    // Round the form's own fields and buttons, never on to the picker.
    FocusLoop::step(this, next);
    return true;
}

void InlineSnippetAddForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The border's 1 pixel pen reaches half a pixel to each side of its path. In a card 200 pixels
    // wide the path runs from 0.5 to 199.5, so the stroke covers 0 to 200 and is not clipped.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    card.addRoundedRect(frame, 10, 10);
    painter.fillPath(card, Theme::glassCardFill());
    painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.3), 1));
    painter.drawPath(card);
}

} // namespace quorvane

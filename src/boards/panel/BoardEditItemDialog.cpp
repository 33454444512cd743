/*
 * Carries one item's text from the board into an editor and back. present loads the content and
 * records the item's id in the panel state, and refreshVisibility shows the dialog from that
 * state. While the user types, the editor's analysis supplies m_counts, from which refreshControls
 * sets the split choices and the save button. commit fetches the text, apply hands it to the
 * session, and dismiss clears the id, the text and the mode. Text may arrive through callbacks
 * after the dialog has closed, so those callbacks hold guarded pointers and their own copies of id
 * and mode.
 */
#include "boards/panel/BoardEditItemDialog.h"

#include "boards/BoardPanelState.h"
#include "boards/BoardSession.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/panel/PanelDialogCard.h"
#include "boards/panel/PanelDialogSurfaces.h"
#include "boards/panel/SplitChoiceList.h"
#include "boards/panel/SplitTextForm.h"
#include "boards/panel/SplitChoiceRadio.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "ui/DialogButton.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr int cardMargin = 12;
constexpr int cardMaxWidth = 720;
constexpr int cardMaxHeight = 640;

// The 14 pixel symbol sits in a 16 pixel box with 1 pixel free on each side. Its colour is read
// from the theme at each paint.
class PencilIcon : public QWidget {
public:
    explicit PencilIcon(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(1, 1, SymbolIcons::pixmap(QStringLiteral("pencil"), QSize(14, 14), Theme::metadataText(),
                                                     devicePixelRatioF()));
    }
};


} // namespace

BoardEditItemDialog::BoardEditItemDialog(BoardPanelState& state, Services services, QWidget* parent)
    : PanelDialogLayer(parent)
    , m_state(state)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("boardEditItemDialog"));
    setAccessibleName(QStringLiteral("Edit Item"));
    setFocusPolicy(Qt::NoFocus);
    // Hidden explicitly, because a child widget would otherwise appear together with its parent;
    // from here on refreshVisibility decides.
    QWidget::hide();

    m_card = new PanelDialogCard(this);
    auto* column = m_card->makeColumn(20, 10);
    PanelDialogCard::addTitleRow(column, new PencilIcon(m_card), QStringLiteral("Edit Item"), -1);

    m_form = new SplitTextForm(QStringLiteral("How should this be saved?"), QStringLiteral("Save as 1 item"), m_card,
                               column);
    m_editor = m_form->editor();
    m_editor->setObjectName(QStringLiteral("boardEditItemText"));
    m_editor->setAccessibleName(QStringLiteral("Content"));
    m_editor->setPlaceholderText(QStringLiteral("Content\u2026"));
    // The counts are copied here and nowhere else, so between a change of text and this signal
    // m_counts may describe the earlier text. refreshControls and commit check isAnalysisCurrent
    // for that reason.
    connect(m_editor, &HighlightedTextEditor::analysisChanged, this, [this] {
        m_counts = m_editor->counts();
        refreshControls();
    });
    // A text file dropped on the text joins it after a blank line.
    connect(m_editor, &HighlightedTextEditor::fileTextDropped, this,
            [this](const QString& text) { m_editor->appendAfterBlankLine(text); });
    connect(m_form, &SplitTextForm::modeChosen, this, &BoardEditItemDialog::setSplitMode);
    // Escape cancels from the editor too; Return there is a new line, and
    // the save button has no key of its own.
    connect(m_form, &SplitTextForm::escapePressed, this, &BoardEditItemDialog::dismiss);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new DialogButton(QStringLiteral("Cancel"), DialogButton::Look::plain, m_card);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, &BoardEditItemDialog::dismiss);
    buttons->addWidget(m_cancel);
    m_save = new DialogButton(QStringLiteral("Save"), DialogButton::Look::prominent, m_card);
    connect(m_save, &QAbstractButton::clicked, this, &BoardEditItemDialog::commit);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(&m_state, &BoardPanelState::dialogChanged, this, &BoardEditItemDialog::refreshVisibility);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    // Comes last because it uses the form, the editor and the save button created above.
    refreshControls();
}

// --- Opening, saving, closing --------------------------------------------------------

std::optional<QUuid> BoardEditItemDialog::editingItemId() const { return m_state.dialogs().editingItemId; }

// Copies the flags and changes the id alone, so the state's other dialog flags survive.
// refreshVisibility is also called directly, so visibility is brought up to date before this
// returns, whether or not the state signalled a change.
void BoardEditItemDialog::setEditingItem(const std::optional<QUuid>& itemId)
{
    BoardPanelState::DialogFlags flags = m_state.dialogs();
    flags.editingItemId = itemId;
    m_state.setDialogs(flags);
    refreshVisibility();
}

// An unknown id returns before anything is touched, so an edit already under way keeps its text
// and mode.
void BoardEditItemDialog::present(const QUuid& itemId)
{
    BoardSession& session = m_state.session();
    const std::optional<int> index = session.indexOf(itemId);
    if (!index)
        return;
    setSplitMode(PasteSplitMode::single);
    // The caret at the end once the text is in (a large one a moment later).
    QPointer<HighlightedTextEditor> editor(m_editor);
    // The callback may run after the dialog and its editor are destroyed, hence the QPointer.
    m_editor->setText(session.items().at(*index).content, [editor](bool) {
        if (editor)
            editor->moveCursor(QTextCursor::End);
    });
    // The id is set after the text has been handed to the editor, so the dialog does not open on
    // the text of an earlier edit.
    setEditingItem(itemId);
}

void BoardEditItemDialog::commit()
{
    const std::optional<QUuid> itemId = editingItemId();
    // A blank text changes nothing, and the dialog stays.
    if (!itemId || !m_editor->isAnalysisCurrent() || m_counts.lines == 0)
        return;
    // A large text comes from the worker: the dialog closes now and the
    // item changes when it arrives.
    QPointer<BoardEditItemDialog> self(this);
    const QUuid id = *itemId;
    // The mode is captured by value because dismiss below resets m_mode to single; a callback
    // arriving later would otherwise save a split text as one item. The text is requested before
    // dismiss empties the editor.
    m_editor->withText([self, id, mode = m_mode](const QString& text) {
        if (self)
            self->apply(id, text, mode);
    });
    // The callback may already have run and its toast or board change may have altered the state,
    // so the dialog closes only if it is still editing this item.
    if (editingItemId() == id)
        dismiss();
}

// Runs with the id and mode taken at the time of the save, possibly when the dialog is closed
// already, so it must not read m_mode or editingItemId. A blank text or a vanished item ends
// without a notice.
void BoardEditItemDialog::apply(const QUuid& itemId, const QString& text, PasteSplitMode mode)
{
    BoardSession& session = m_state.session();
    switch (session.editItem(itemId, text, mode)) {
    case BoardSession::EditOutcome::blank:
    case BoardSession::EditOutcome::itemGone:
        return;
    case BoardSession::EditOutcome::updated:
    case BoardSession::EditOutcome::split:
        break;
    }
    // The service is optional, and calling an empty std::function would throw.
    if (m_services.showToast)
        m_services.showToast(updatedNotice(session.loadedBoardId().has_value()));
}

void BoardEditItemDialog::dismiss()
{
    // The keyboard moves away first, because clearing the id makes refreshVisibility treat the
    // dialog as no longer wanted.
    moveKeyboardOffCard();
    setEditingItem(std::nullopt);
    // Closed, it keeps nothing: a large text would stay in memory.
    m_editor->setText(QString());
    setSplitMode(PasteSplitMode::single);
}

// The edit dialog can have an id and still not be the current one, when another dialog takes
// precedence. Then both the first and the third argument are false; the third is true only when no
// item is being edited and no other dialog is current.
void BoardEditItemDialog::refreshVisibility()
{
    const BoardPanelState::Dialog current = m_state.currentDialog();
    showAsWanted(current == BoardPanelState::Dialog::edit, 150,
                 !editingItemId() && current == BoardPanelState::Dialog::none, m_editor);
}

// --- Text, mode and the controls that follow them ---------------------------------------

QString BoardEditItemDialog::text() const { return m_editor->text(); }

void BoardEditItemDialog::setText(const QString& text)
{
    m_editor->setText(text);
}

// The common path for the user's choice and for the resets in present and dismiss, keeping the
// editor, the choices and the button title on the same mode.
void BoardEditItemDialog::setSplitMode(PasteSplitMode mode)
{
    m_mode = mode;
    m_editor->setSplitMode(mode);
    refreshControls();
}

// With 3 paragraphs and 7 lines, paragraph mode gives "Save 3 items" and line mode "Save 7 items".
// Single mode leaves the count at 0, and a split into one part counts as no split, so both give
// "Save".
QString BoardEditItemDialog::commitButtonLabel(PasteSplitMode mode, const PasteSplit::Counts& counts)
{
    int count = 0;
    if (mode == PasteSplitMode::paragraphs)
        count = counts.paragraphs;
    else if (mode == PasteSplitMode::lines)
        count = counts.lines;
    return count >= 2 ? QStringLiteral("Save %1 items").arg(count) : QStringLiteral("Save");
}

QString BoardEditItemDialog::updatedNotice(bool boardIsSaved)
{
    return boardIsSaved ? QStringLiteral("Item updated \u2014 Save board to keep changes") : QStringLiteral("Item updated");
}

void BoardEditItemDialog::refreshControls()
{
    // A chosen split stays chosen while the text changes, even when its
    // choice is no longer offered; the save button's title says what a save
    // makes of the text as it stands.
    m_form->choiceSection()->setVisible(m_counts.paragraphs >= 2 || m_counts.lines >= 2);
    m_form->choices()->show(m_counts, m_mode);
    m_save->setText(commitButtonLabel(m_mode, m_counts));
    m_save->setAccessibleName(m_save->text());
    // A large text's counts follow a change a moment later.
    m_save->setEnabled(m_counts.lines > 0 && m_editor->isAnalysisCurrent());
    // The title's width changes with the count, so the button row has to be laid out again.
    m_save->updateGeometry();
}

// --- Geometry, backdrop and keys -----------------------------------------------------------

void BoardEditItemDialog::placeCard()
{
    m_card->setGeometry(PanelDialogCard::centred(size(), cardMargin, QSize(cardMaxWidth, cardMaxHeight)));
}

// The shadow is painted by the layer, since the card cannot paint outside its own bounds. It comes
// after the base backdrop so that it lies on top of it.
void BoardEditItemDialog::paintBackdrop(QPainter& painter)
{
    PanelDialogLayer::paintBackdrop(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    m_shadow.paint(painter, m_card->geometry());
}

QWidget* BoardEditItemDialog::choiceSection() const { return m_form->choiceSection(); }
SplitChoiceRadio* BoardEditItemDialog::keepChoice() const { return m_form->singleChoice(); }
SplitChoiceRadio* BoardEditItemDialog::paragraphsChoice() const { return m_form->paragraphsChoice(); }
SplitChoiceRadio* BoardEditItemDialog::linesChoice() const { return m_form->linesChoice(); }

} // namespace quorvane

#include "boards/panel/BoardEditItemDialog.h"

#include "boards/BoardPanelState.h"
#include "boards/BoardSession.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/panel/PanelDialogSurfaces.h"
#include "boards/panel/SplitChoiceList.h"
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
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr int cardMargin = 12;
constexpr int cardMaxWidth = 720;
constexpr int cardMaxHeight = 640;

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
    QWidget::hide();

    m_card = new PanelDialogCard(this);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->addWidget(new PencilIcon(m_card));
    auto* title = new QLabel(QStringLiteral("Edit Item"), m_card);
    title->setFont(Theme::font(14, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    column->addLayout(header);

    auto* area = new PanelInputBox(1.0, false, m_card);
    area->setMinimumHeight(200);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_editor = new HighlightedTextEditor(area);
    m_editor->setObjectName(QStringLiteral("boardEditItemText"));
    m_editor->setAccessibleName(QStringLiteral("Content"));
    m_editor->setPlaceholderText(QStringLiteral("Content\u2026"));
    areaLayout->addWidget(m_editor);
    column->addWidget(area, 1);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_counts = PasteSplit::counts(text());
        refreshControls();
    });

    m_choiceSection = new QWidget(m_card);
    auto* sectionLayout = new QVBoxLayout(m_choiceSection);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(6);
    auto* caption = new QLabel(QStringLiteral("How should this be saved?"), m_choiceSection);
    caption->setFont(Theme::font(11, QFont::DemiBold));
    setLabelColour(caption, Theme::subtleText());
    sectionLayout->addWidget(caption);
    m_choices = new SplitChoiceList(QStringLiteral("Save as 1 item"), m_choiceSection);
    connect(m_choices, &SplitChoiceList::modeChosen, this, &BoardEditItemDialog::setSplitMode);
    sectionLayout->addWidget(m_choices);
    column->addWidget(m_choiceSection);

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

    // Escape cancels from the editor too; Return there is a new line, and
    // the save button has no key of its own.
    m_editor->installEventFilter(this);

    connect(&m_state, &BoardPanelState::dialogChanged, this, &BoardEditItemDialog::refreshVisibility);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this, caption] {
        setLabelColour(caption, Theme::subtleText());
        update();
    });
    refreshControls();
}

// --- Opening, saving, closing --------------------------------------------------------

std::optional<QUuid> BoardEditItemDialog::editingItemId() const { return m_state.dialogs().editingItemId; }

void BoardEditItemDialog::setEditingItem(const std::optional<QUuid>& itemId)
{
    BoardPanelState::DialogFlags flags = m_state.dialogs();
    flags.editingItemId = itemId;
    m_state.setDialogs(flags);
    refreshVisibility();
}

void BoardEditItemDialog::present(const QUuid& itemId)
{
    BoardSession& session = m_state.session();
    const std::optional<int> index = session.indexOf(itemId);
    if (!index)
        return;
    setText(session.items().at(*index).content);
    setSplitMode(PasteSplitMode::single);
    QTextCursor caret = m_editor->textCursor();
    caret.movePosition(QTextCursor::End);
    m_editor->setTextCursor(caret);
    setEditingItem(itemId);
}

void BoardEditItemDialog::commit()
{
    const std::optional<QUuid> itemId = editingItemId();
    if (!itemId)
        return;
    BoardSession& session = m_state.session();
    switch (session.editItem(*itemId, text(), m_mode)) {
    case BoardSession::EditOutcome::blank:
        return;
    case BoardSession::EditOutcome::itemGone:
        dismiss();
        return;
    case BoardSession::EditOutcome::updated:
    case BoardSession::EditOutcome::split:
        break;
    }
    dismiss();
    if (m_services.showToast)
        m_services.showToast(updatedNotice(session.loadedBoardId().has_value()));
}

void BoardEditItemDialog::dismiss()
{
    m_editor->clearFocus();
    // The text stays until the next opening replaces it.
    setEditingItem(std::nullopt);
    setSplitMode(PasteSplitMode::single);
}

void BoardEditItemDialog::refreshVisibility()
{
    const bool wanted = m_state.currentDialog() == BoardPanelState::Dialog::edit;
    if (wanted == m_shown) {
        if (wanted)
            raise();
        return;
    }
    m_shown = wanted;
    if (!wanted) {
        Transition::hide(this, 100);
        // Only the dialog's own closing gives the keyboard back, and only
        // when no other dialog follows; one that shows now takes it over.
        if (!editingItemId() && m_state.currentDialog() == BoardPanelState::Dialog::none)
            giveKeyboardBack();
        return;
    }
    coverParent();
    placeCard();
    Transition::show(this, 150);
    raise();
    // The editor shows now; the keyboard is asked for on the next turn, once
    // it can take the focus (unless closed again meanwhile, and maybe still
    // fading).
    takeKeyboardNextTurn(m_editor, [this] { return m_shown; });
}

// --- Text, mode and the controls that follow them ---------------------------------------

QString BoardEditItemDialog::text() const { return m_editor->text(); }

void BoardEditItemDialog::setText(const QString& text)
{
    m_editor->setText(text);
    m_counts = PasteSplit::counts(this->text());
    refreshControls();
}

void BoardEditItemDialog::setSplitMode(PasteSplitMode mode)
{
    m_mode = mode;
    m_editor->setSplitMode(mode);
    refreshControls();
}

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
    m_choiceSection->setVisible(m_counts.paragraphs >= 2 || m_counts.lines >= 2);
    m_choices->show(m_counts, m_mode);
    m_save->setText(commitButtonLabel(m_mode, m_counts));
    m_save->setAccessibleName(m_save->text());
    m_save->setEnabled(!text().trimmed().isEmpty());
    m_save->updateGeometry();
}

// --- Geometry, backdrop and keys -----------------------------------------------------------

void BoardEditItemDialog::placeCard()
{
    m_card->setGeometry(PanelDialogCard::centred(size(), cardMargin, QSize(cardMaxWidth, cardMaxHeight)));
}

void BoardEditItemDialog::paintBackdrop(QPainter& painter)
{
    PanelDialogLayer::paintBackdrop(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    m_shadow.paint(painter, m_card->geometry());
}

bool BoardEditItemDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    return PanelDialogLayer::eventFilter(watched, event);
}

SplitChoiceRadio* BoardEditItemDialog::keepChoice() const { return m_choices->keepChoice(); }
SplitChoiceRadio* BoardEditItemDialog::paragraphsChoice() const { return m_choices->paragraphsChoice(); }
SplitChoiceRadio* BoardEditItemDialog::linesChoice() const { return m_choices->linesChoice(); }

} // namespace quorvane

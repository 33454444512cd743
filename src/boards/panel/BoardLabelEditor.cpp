/*
 * Edits one item's label in a card laid over the panel. present() fills the field and writes the
 * item's id into the shared BoardPanelState; refresh() derives from that state whether the editor
 * shows. Saving and cancelling both end in close(), which stores through the session only when it
 * is given an id, then clears the id in the state. Every text change in the field passes through
 * filterField(), so the limits hold before anything is saved.
 */
#include "boards/panel/BoardLabelEditor.h"

#include "boards/BoardPanelState.h"
#include "boards/BoardSession.h"
#include "boards/panel/PanelDialogCard.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "ui/DialogButton.h"
#include "store/PerceivedText.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/Transition.h"
#include "ui/WatchedPasteLineEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr int cardMargin = 20;
constexpr int cardMaxWidth = 420;

class TagIcon : public QWidget {
public:
    explicit TagIcon(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(1, 1, SymbolIcons::pixmap(QStringLiteral("tag"), QSize(14, 14), Theme::metadataText(),
                                                     devicePixelRatioF()));
    }
};

} // namespace

BoardLabelEditor::BoardLabelEditor(BoardPanelState& state, QWidget* parent)
    : PanelDialogLayer(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("boardLabelEditor"));
    setAccessibleName(QStringLiteral("Label"));
    // The layer takes no focus itself; the field is the widget that gets the keyboard.
    setFocusPolicy(Qt::NoFocus);
    QWidget::hide();

    m_card = new PanelDialogCard(this);
    auto* column = m_card->makeColumn(16, 10);
    PanelDialogCard::addTitleRow(column, new TagIcon(m_card), QStringLiteral("Label"), -1);

    m_field = new WatchedPasteLineEdit(m_card);
    m_field->setObjectName(QStringLiteral("boardLabelField"));
    m_field->setAccessibleName(QStringLiteral("Label"));
    m_field->setPlaceholderText(QStringLiteral("e.g. PRODUCTION key"));
    m_field->setFont(Theme::font(13));
    m_field->setTextMargins(4, 4, 4, 4);
    // Connected before any text is set, so an existing label handed to present() is filtered like
    // typed text.
    connect(m_field, &QLineEdit::textChanged, this, &BoardLabelEditor::filterField);
    connect(m_field, &QLineEdit::returnPressed, this, &BoardLabelEditor::commit);
    // Escape in the field cancels; the filter gives the keyboard back after
    // Escape and Return.
    makeKeyboardField(m_field, [this] { dismiss(); });
    column->addWidget(m_field);

    auto* note = new QLabel(QStringLiteral("Tags help you tell similar items apart. 80 char max."), m_card);
    note->setFont(Theme::font(10));
    note->setWordWrap(true);
    QPalette notePalette = note->palette();
    notePalette.setColor(QPalette::WindowText, Theme::metadataText());
    note->setPalette(notePalette);
    column->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new DialogButton(QStringLiteral("Cancel"), DialogButton::Look::plain, m_card);
    connect(m_cancel, &QAbstractButton::clicked, this, &BoardLabelEditor::dismiss);
    buttons->addWidget(m_cancel);
    m_save = new DialogButton(QStringLiteral("Save"), DialogButton::Look::prominent, m_card);
    connect(m_save, &QAbstractButton::clicked, this, &BoardLabelEditor::commit);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Other dialogs change the same state, so this is also how the editor gives way to one and
    // returns after it.
    connect(&m_state, &BoardPanelState::dialogChanged, this, &BoardLabelEditor::refresh);
}

// Each break character becomes its own space, so a CR LF pair gives two. Outer spaces stay,
// because trimming here would swallow the space typed between two words; close() trims instead.
QString BoardLabelEditor::filtered(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return PerceivedText::left(s, maxLength);
}

void BoardLabelEditor::filterField()
{
    const QString text = m_field->text();
    const QString clean = filtered(text);
    // setText() below emits textChanged and so runs this method again; the second run finds clean
    // text and ends here.
    if (clean == text)
        return;
    // setText() moves the cursor to the end, so its place is put back, capped at the new length:
    // cursor 85 in a plain text cut to 80 lands on 80.
    const int cursor = std::min<int>(m_field->cursorPosition(), clean.size());
    m_field->setText(clean);
    m_field->setCursorPosition(cursor);
}

void BoardLabelEditor::present(const QUuid& itemId, const QString& existing)
{
    if (itemId.isNull())
        return;
    // The text goes in before the state changes, since that change can already show the editor.
    m_field->setText(existing);
    // The flags are copied, changed in one place and set back whole, which leaves the other
    // dialogs' flags as they are.
    BoardPanelState::DialogFlags flags = m_state.dialogs();
    flags.editingLabelItemId = itemId;
    m_state.setDialogs(flags);
    refresh();
}

void BoardLabelEditor::commit()
{
    // A local copy, because close() resets the id in the state while it still holds this pointer.
    // With no item named, this only closes.
    const std::optional<QUuid> id = m_state.dialogs().editingLabelItemId;
    close(id ? &*id : nullptr);
}

void BoardLabelEditor::dismiss() { close(nullptr); }

void BoardLabelEditor::close(const QUuid* storeFor)
{
    if (storeFor) {
        // A field of spaces trims to nothing and is passed on as nullopt, which removes the label.
        const QString label = m_field->text().trimmed();
        m_state.session().setCustomLabel(*storeFor, label.isEmpty() ? std::nullopt : std::optional<QString>(label));
    }
    // The field keeps its text while the card fades out; the next opening
    // sets its own.
    BoardPanelState::DialogFlags flags = m_state.dialogs();
    flags.editingLabelItemId.reset();
    m_state.setDialogs(flags);
    refresh();
}

void BoardLabelEditor::refresh()
{
    // The third argument of showAsWanted() is true only when the label edit has ended and no other
    // dialog follows. If another dialog merely covers this one, the id is still set and it stays
    // false.
    const BoardPanelState::Dialog current = m_state.currentDialog();
    // It shows at once, since it opens in answer to a click on the row, and
    // fades when it goes.
    showAsWanted(current == BoardPanelState::Dialog::labelEditor, 0,
                 !m_state.dialogs().editingLabelItemId && current == BoardPanelState::Dialog::none, m_field,
                 [this] { m_field->end(false); });
}

void BoardLabelEditor::placeCard()
{
    // A panel 400 wide gives a card of 360, one 600 wide gives the full 420. Below 40 the width
    // stops at 0 instead of going negative.
    const int w = std::max(0, std::min(cardMaxWidth, width() - 2 * cardMargin));
    const int h = m_card->sizeHint().height();
    m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

} // namespace quorvane

/*
 * Builds the cards of the backup dialogs: two that ask for a password, one that asks what to
 * import and one that reports a result. BackupDialogCard draws the panel and header and turns
 * Return and Escape into primaryKey() and cancelled(); the derived cards add their content through
 * body(). On the asking cards the primary button and Return both lead to submit(), which emits a
 * request and leaves the closing to the listener. Passwords leave their fields there, go out with
 * the signal and are wiped when it returns.
 */
#include "settings/BackupDialogs.h"

#include "ui/DialogButton.h"
#include "ui/DialogTextField.h"
#include "settings/backup/BackupCrypto.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

ThemedLabel* bodyText(const QString& text, qreal size, ThemeColor color, QWidget* parent)
{
    auto* label = new ThemedLabel(text, Theme::font(size), color, parent);
    return label;
}

DialogTextField* makePasswordField(const QString& placeholder, QWidget* parent)
{
    auto* field = new DialogTextField(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(placeholder);
    // The placeholder disappears once something is typed; the accessible name goes on telling a
    // screen reader which field this is.
    field->setAccessibleName(placeholder);
    return field;
}

// The check boxes' text follows the theme.
void styleCheckBox(QCheckBox* box)
{
    box->setFont(Theme::font(12));
    // Asks the theme afresh on each call, so the same lambda serves the first colouring and later
    // changes. Both roles are set, so the text follows whichever of them the style draws it with.
    auto recolor = [box] {
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, Theme::primaryText());
        palette.setColor(QPalette::ButtonText, Theme::primaryText());
        box->setPalette(palette);
    };
    recolor();
    // The box is the connection's context, so the connection ends with it and the lambda never
    // meets a deleted box.
    QObject::connect(&Theme::shared(), &Theme::appearanceChanged, box, recolor);
}

} // namespace

// --- Card ---------------------------------------------------------------------

BackupDialogCard::BackupDialogCard(const QString& icon, ThemeColor iconTint, const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title)
{
    // `width` is the card's own constant, which hides QWidget::width(). Only the width is fixed;
    // the overlay works out the height from the content.
    setFixedWidth(width);
    // The corners outside the rounded panel stay unpainted, and the dimmed overlay shows through
    // them.
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(title);
    // Lets the card itself hold the keyboard, so that Return and Escape work where no field has
    // it.
    setFocusPolicy(Qt::StrongFocus);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_icon = new SymbolLabel(icon, 14, iconTint, this);
    header->addWidget(m_icon);
    header->addWidget(new ThemedLabel(title, Theme::font(14, QFont::DemiBold), &Theme::primaryText, this), 1);
    m_layout->addLayout(header);

    // A repaint is enough for the panel, since paintEvent() reads its colours from the theme every
    // time. qOverload picks the update() without arguments.
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// For cards without a text field; the password cards override it.
void BackupDialogCard::takeFocus() { setFocus(Qt::OtherFocusReason); }

void BackupDialogCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the frame is inset by half its 0.75 width. On a card 380
    // wide the path runs from 0.375 to 379.625 and the line stays within 0 to 380, where an
    // uninset one would be cut at the edges.
    const QRectF frame = QRectF(rect()).adjusted(0.375, 0.375, -0.375, -0.375);
    painter.setBrush(Theme::windowBackground());
    painter.setPen(QPen(Theme::glassSeparator(), 0.75));
    painter.drawRoundedRect(frame, 14, 14);
}

// Gets the keys pressed on the card itself and those a focused child leaves unused.
void BackupDialogCard::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        primaryKey();
        return;
    case Qt::Key_Escape:
        // Escape is used up even on a card that can't be cancelled; handing it to QWidget would
        // pass it on to the parent.
        if (cancels())
            Q_EMIT cancelled();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// --- Buttons --------------------------------------------------------------------

BackupDialogButtons::BackupDialogButtons(const QString& primaryTitle, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The stretch takes all spare width and so pushes both buttons to the trailing edge.
    row->addStretch(1);
    m_cancel = new DialogButton(QStringLiteral("Cancel"), DialogButton::Look::plain, this);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_primary = new DialogButton(primaryTitle, DialogButton::Look::prominent, this);
    m_primary->setAccessibleName(primaryTitle);
    row->addWidget(m_cancel);
    row->addWidget(m_primary);
}

// --- Export password --------------------------------------------------------------

ExportPasswordDialog::ExportPasswordDialog(QWidget* parent)
    : BackupDialogCard(QStringLiteral("lock.fill"), &Theme::accent, QStringLiteral("Protect your backup"), parent)
{
    body()->addWidget(bodyText(QStringLiteral("This file will contain everything you selected, in one place. Choose a "
                                              "password to encrypt it \u2014 you'll need the same password to import "
                                              "it later."),
                               12, &Theme::subtleText, this));
    m_password = makePasswordField(QStringLiteral("Password"), this);
    m_verify = makePasswordField(QStringLiteral("Verify password"), this);
    body()->addWidget(m_password);
    body()->addWidget(m_verify);
    m_mismatch = bodyText(QStringLiteral("Passwords don't match \u2014 both fields must be identical."), 11,
                          &Theme::danger, this);
    // A hidden label takes no room in the layout. When submit() shows it, the card gets a layout
    // request, which the overlay answers by fitting the card anew.
    m_mismatch->hide();
    body()->addWidget(m_mismatch);
    body()->addWidget(bodyText(QStringLiteral("Leave both fields empty to export without encryption (not "
                                              "recommended)."),
                               11, &Theme::metadataText, this));
    m_buttons = new BackupDialogButtons(QStringLiteral("Export\u2026"), this);
    body()->addWidget(m_buttons);
    // Passed on as the card's own signal, so that the overlay needs to know just one for every
    // kind of dialog.
    connect(m_buttons->cancelButton(), &QAbstractButton::clicked, this, &BackupDialogCard::cancelled);
    connect(m_buttons->primaryButton(), &QAbstractButton::clicked, this, &ExportPasswordDialog::submit);
}

void ExportPasswordDialog::takeFocus()
{
    // Waits for a later turn of the event loop, when the card has been shown and placed. With the
    // field as context, the call is dropped if the field is deleted first.
    QTimer::singleShot(0, m_password, [field = m_password] { field->setFocus(Qt::OtherFocusReason); });
}

void ExportPasswordDialog::submit()
{
    // Compared character by character, so case and spaces count. Two empty fields are equal and go
    // on as an empty password, the export without encryption.
    if (m_password->text() != m_verify->text()) {
        // Stays until the dialog goes, also once the fields agree.
        m_mismatchShown = true;
        m_mismatch->show();
        // The keyboard goes back to the first field, its text chosen, for
        // the next try (from the button it would stay there).
        m_password->setFocus(Qt::OtherFocusReason);
        m_password->selectAll();
        return;
    }
    QString password = m_password->text();
    // The fields let go of the text; the export wipes the last copy once used.
    m_password->clear();
    m_verify->clear();
    // The overlay's slot runs within this emit, so the local copy is no longer needed by it when
    // the wipe follows.
    Q_EMIT exportRequested(password);
    wipePassword(password);
}

// --- Import password --------------------------------------------------------------

ImportPasswordDialog::ImportPasswordDialog(const std::optional<QString>& errorText, QWidget* parent)
    : BackupDialogCard(QStringLiteral("lock.open.fill"), &Theme::accent, QStringLiteral("Enter backup password"), parent)
{
    body()->addWidget(bodyText(QStringLiteral("This backup is encrypted. Enter the password it was exported with."),
                               12, &Theme::subtleText, this));
    m_password = makePasswordField(QStringLiteral("Password"), this);
    body()->addWidget(m_password);
    // The label exists only after a failed try; on the first asking errorLabel() is null.
    if (errorText) {
        m_error = bodyText(*errorText, 11, &Theme::danger, this);
        body()->addWidget(m_error);
    }
    m_buttons = new BackupDialogButtons(QStringLiteral("Unlock"), this);
    body()->addWidget(m_buttons);
    connect(m_buttons->cancelButton(), &QAbstractButton::clicked, this, &BackupDialogCard::cancelled);
    connect(m_buttons->primaryButton(), &QAbstractButton::clicked, this, &ImportPasswordDialog::submit);
}

void ImportPasswordDialog::takeFocus()
{
    QTimer::singleShot(0, m_password, [field = m_password] { field->setFocus(Qt::OtherFocusReason); });
}

void ImportPasswordDialog::submit()
{
    // An empty password goes out like any other. The field can be emptied at once, since a wrong
    // password brings a new card with an error text and not this one again.
    QString password = m_password->text();
    m_password->clear();
    Q_EMIT unlockRequested(password);
    wipePassword(password);
}

// --- Selection ----------------------------------------------------------------------

ImportSelectionDialog::ImportSelectionDialog(qint64 itemCount, qint64 pinCount, qint64 boardCount,
                                             qint64 snippetCount, QWidget* parent)
    : BackupDialogCard(QStringLiteral("externaldrive.fill"), &Theme::accent, QStringLiteral("This backup contains"),
                       parent)
    , m_itemCount(itemCount), m_pinCount(pinCount), m_boardCount(boardCount), m_snippetCount(snippetCount)
{
    body()->addWidget(bodyText(QStringLiteral("Choose what to import. Everything merges into what you have \u2014 "
                                              "nothing is overwritten."),
                               12, &Theme::subtleText, this));
    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(8);
    // Makes one box per kind and captures by reference, which is fine only while the constructor
    // runs.
    auto addBox = [&](const QString& label) {
        // "&" would mark a shortcut letter; it is meant as it stands.
        auto* box = new QCheckBox(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        // Checked before toggled() is connected: updatePrimary() would otherwise run while
        // m_buttons is not yet set.
        box->setChecked(true);
        box->setAccessibleName(label);
        styleCheckBox(box);
        boxes->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &ImportSelectionDialog::updatePrimary);
        return box;
    };
    // Items and pins share a box, shown when either count is above zero. One item without pins
    // reads "1 item & 0 pins".
    if (itemCount > 0 || pinCount > 0)
        m_history = addBox(QStringLiteral("%1 item%2 & %3 pin%4")
                               .arg(itemCount)
                               .arg(itemCount == 1 ? "" : "s")
                               .arg(pinCount)
                               .arg(pinCount == 1 ? "" : "s"));
    // A kind without content gets no box, and its pointer stays null; choices() has to allow for
    // that.
    if (boardCount > 0)
        m_boards = addBox(QStringLiteral("%1 board%2").arg(boardCount).arg(boardCount == 1 ? "" : "s"));
    if (snippetCount > 0)
        m_snippets = addBox(QStringLiteral("%1 snippet%2").arg(snippetCount).arg(snippetCount == 1 ? "" : "s"));
    body()->addLayout(boxes);
    m_buttons = new BackupDialogButtons(QStringLiteral("Import"), this);
    body()->addWidget(m_buttons);
    connect(m_buttons->cancelButton(), &QAbstractButton::clicked, this, &BackupDialogCard::cancelled);
    connect(m_buttons->primaryButton(), &QAbstractButton::clicked, this, &ImportSelectionDialog::submit);
    // No box has been toggled yet, so the button's first state is set here. With no box at all it
    // starts disabled.
    updatePrimary();
}

BackupChoices ImportSelectionDialog::choices() const
{
    // Filled by position: history, boards, snippets. The pointer is tested before the box is read,
    // as a kind the backup lacks has none.
    return BackupChoices{m_history && m_history->isChecked() && (m_itemCount > 0 || m_pinCount > 0),
                         m_boards && m_boards->isChecked() && m_boardCount > 0,
                         m_snippets && m_snippets->isChecked() && m_snippetCount > 0};
}

bool ImportSelectionDialog::anythingSelected() const
{
    const BackupChoices c = choices();
    return c.history || c.boards || c.snippets;
}

void ImportSelectionDialog::updatePrimary() { m_buttons->primaryButton()->setEnabled(anythingSelected()); }

void ImportSelectionDialog::submit()
{
    // Return gets here without passing through the button, so its being disabled does not stop an
    // empty choice; this test does.
    if (anythingSelected())
        Q_EMIT importRequested(choices());
}

// --- Summary ------------------------------------------------------------------------

BackupSummaryDialog::BackupSummaryDialog(const QString& title, const QStringList& lines, bool isError, QWidget* parent)
    : BackupDialogCard(isError ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"),
                       isError ? &Theme::danger : &Theme::accent, title, parent)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    for (const QString& line : lines) {
        // A line shows itself to be a warning by the sign it begins with, and is coloured by that
        // alone, whatever isError says of the whole card.
        auto* label = bodyText(line, 12, line.startsWith(BackupSummary::warningSign) ? &Theme::danger : &Theme::subtleText,
                               this);
        // Lets the user select the text, for instance to copy an error.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
        m_lines.append(label);
    }
    body()->addLayout(column);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_done = new DialogButton(QStringLiteral("Done"), DialogButton::Look::prominent, this);
    m_done->setAccessibleName(QStringLiteral("Done"));
    row->addWidget(m_done);
    body()->addLayout(row);
    // Done has no signal of its own. It goes out as cancelled(), which the overlay answers with
    // dismiss(), while cancels() keeps Escape from doing the same.
    connect(m_done, &QAbstractButton::clicked, this, &BackupDialogCard::cancelled);
}

} // namespace quorvane

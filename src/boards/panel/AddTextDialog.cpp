#include "boards/panel/AddTextDialog.h"

#include "boards/BoardMoveRules.h"
#include "boards/BoardPanelState.h"
#include "boards/BoardTextFile.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/panel/PanelDialogSurfaces.h"
#include "boards/panel/SplitChoiceList.h"
#include "boards/panel/SplitChoiceRadio.h"
#include "boards/panel/SplitTextForm.h"
#include "ui/AccessibleAlert.h"
#include "ui/ButtonKeys.h"
#include "ui/DialogButton.h"
#include "ui/FocusRing.h"
#include "ui/GlassPill.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr int cardMargin = 12;
constexpr int cardMaxWidth = 720;
constexpr int cardMaxHeight = 640;

// "Load from file…" and the help mark: small pill and symbol buttons.
class PillButton : public QAbstractButton {
public:
    PillButton(const QString& symbol, const QString& text, QWidget* parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
    {
        setText(text);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(Theme::font(12, QFont::Medium));
        return {12 + 11 + 6 + metrics.horizontalAdvance(text()) + 12, metrics.height() + 12};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect());
        GlassPill::paintBackground(painter, frame);
        const QPixmap icon = SymbolIcons::pixmap(m_symbol, QSize(11, 11), Theme::primaryText(), devicePixelRatioF());
        painter.drawPixmap(QPointF(12, (height() - 11) / 2.0), icon);
        painter.setFont(Theme::font(12, QFont::Medium));
        painter.setPen(Theme::primaryText());
        painter.drawText(frame.adjusted(12 + 11 + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        GlassPill::paintBorder(painter, frame);
        if (showsFocusRing(this))
            paintFocusRing(painter, frame, frame.height() / 2);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!pressOnKey(*this, event))
            QAbstractButton::keyPressEvent(event);
    }

private:
    QString m_symbol;
};

class HelpMark : public QAbstractButton {
public:
    explicit HelpMark(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(20, 20);
        // Pressed from the keyboard (or a screen reader), it shows the help
        // the pointer finds by resting on it.
        connect(this, &QAbstractButton::clicked, this,
                [this] { QToolTip::showText(mapToGlobal(rect().bottomLeft()), toolTip(), this); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(4, 4,
                           SymbolIcons::pixmap(QStringLiteral("questionmark.circle"), QSize(12, 12),
                                               Theme::metadataText(), devicePixelRatioF()));
        if (showsFocusRing(this))
            paintFocusRing(painter, QRectF(rect()), width() / 2.0);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!pressOnKey(*this, event))
            QAbstractButton::keyPressEvent(event);
    }
};

} // namespace

AddTextDialog::AddTextDialog(Services services, QWidget* parent)
    : PanelDialogLayer(parent)
    , m_services(std::move(services))
{
    setAccessibleName(QStringLiteral("Add Text"));
    QWidget::hide();

    m_card = new PanelDialogCard(this);
    auto* layout = m_card->makeColumn(20, 14);
    QHBoxLayout* titleRow = PanelDialogCard::addTitleRow(layout, nullptr, QStringLiteral("Add Text"), 12);
    if (m_services.chooseTextFile) {
        auto* load = new PillButton(QStringLiteral("arrow.up.doc"), QStringLiteral("Load from file\u2026"), m_card);
        load->setToolTip(QStringLiteral("Read a text file's contents into the textarea"));
        load->setAccessibleName(QStringLiteral("Load from file\u2026"));
        connect(load, &QAbstractButton::clicked, this, &AddTextDialog::loadFromFile);
        titleRow->addWidget(load);
    }
    auto* help = new HelpMark(m_card);
    help->setToolTip(QStringLiteral(
        "Supported: .txt, .md, .rtf, .csv\n\nFor Word, LibreOffice, PDF, or notes apps \u2014 copy the text and paste "
        "(Ctrl+V) into the textarea.\n\nTo embed the file itself (not its text), use Add image/file or drag it onto "
        "the board."));
    help->setAccessibleName(QStringLiteral("Help"));
    titleRow->addWidget(help);

    m_form = new SplitTextForm(QStringLiteral("How should this be added?"), QStringLiteral("Add as 1 item"), m_card,
                               layout);
    m_editor = m_form->editor();
    m_editor->setPlaceholderText(QStringLiteral("Paste or type your text here."));
    connect(m_editor, &HighlightedTextEditor::analysisChanged, this, &AddTextDialog::textChanged);
    // A text file dropped on the text joins it as one dropped beside it.
    connect(m_editor, &HighlightedTextEditor::fileTextDropped, this, &AddTextDialog::presentWithFileText);
    connect(m_form, &SplitTextForm::modeChosen, this, &AddTextDialog::setSplitMode);
    // Escape cancels from anywhere in the dialog, the editor included.
    connect(m_form, &SplitTextForm::escapePressed, this, &AddTextDialog::dismiss);

    // Buttons.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new DialogButton(QStringLiteral("Cancel"), DialogButton::Look::plain, m_card);
    connect(cancel, &QAbstractButton::clicked, this, &AddTextDialog::dismiss);
    buttons->addWidget(cancel);
    m_add = new DialogButton(QStringLiteral("Add item"), DialogButton::Look::prominent, m_card);
    connect(m_add, &QAbstractButton::clicked, this, &AddTextDialog::commit);
    buttons->addWidget(m_add);
    layout->addLayout(buttons);

    if (m_services.dialogs)
        connect(m_services.dialogs, &BoardPanelState::dialogChanged, this, &AddTextDialog::refreshShown);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

// --- Opening and closing ----------------------------------------------------------

void AddTextDialog::open()
{
    setOpen(true);
    // Already shown: the editor gets the keyboard back after a file dialog.
    QTimer::singleShot(0, this, [this] {
        if (isShownAsWanted())
            m_editor->setFocus(Qt::OtherFocusReason);
    });
}

void AddTextDialog::setOpen(bool open)
{
    m_open = open;
    if (m_services.dialogs) {
        BoardPanelState::DialogFlags flags = m_services.dialogs->dialogs();
        flags.addText = open;
        m_services.dialogs->setDialogs(flags); // refreshes through dialogChanged
    }
    refreshShown();
}

void AddTextDialog::refreshShown()
{
    if (m_services.dialogs)
        m_open = m_services.dialogs->dialogs().addText;
    const bool wanted = m_open
                        && (!m_services.dialogs
                            || m_services.dialogs->currentDialog() == BoardPanelState::Dialog::addText);
    if (!switchShown(wanted))
        return;
    if (!wanted) {
        moveKeyboardOffCard();
        // The text stays while a dialog before this one shows.
        Transition::hide(this, 100);
        if (!m_open) {
            // Closed, it keeps nothing: a large text would stay in memory
            // and make every later change cost its size.
            setText(QString());
            setSplitMode(PasteSplitMode::single);
            Q_EMIT keyboardWanted(false);
            Q_EMIT dismissed();
        }
        return;
    }
    coverParent();
    raise();
    Transition::show(this, 150);
    Q_EMIT keyboardWanted(true);
}

void AddTextDialog::present()
{
    setText(QString());
    setSplitMode(PasteSplitMode::single);
    open();
}

void AddTextDialog::presentWithFileText(const QString& fileText)
{
    // The mode follows once the text is in (at once, unless it is large).
    QPointer<AddTextDialog> self(this);
    if (m_open && !m_editor->isEmpty()) {
        m_editor->appendAfterBlankLine(fileText, [self](bool header) {
            if (self && header && self->m_mode == PasteSplitMode::single)
                self->setSplitMode(PasteSplitMode::paragraphs);
        });
        return;
    }
    m_editor->setText(fileText, [self](bool header) {
        if (self)
            self->setSplitMode(header ? PasteSplitMode::paragraphs : PasteSplitMode::single);
    });
    open();
}

void AddTextDialog::dismiss()
{
    if (m_open)
        setOpen(false);
}

void AddTextDialog::commit()
{
    // The counts tell whether the text makes items; a large text's items
    // are cut on the worker and added when they come.
    if (!m_editor->isAnalysisCurrent() || commitCount() < 1)
        return;
    m_editor->withContents(m_mode, [self = QPointer<AddTextDialog>(this),
                                    addItems = m_services.addItems](const QStringList& contents) {
        if (!addItems || contents.isEmpty())
            return;
        addItems(contents);
        // The rows show up beneath; a screen reader, whose keyboard goes back
        // to the program worked in, hears of them.
        if (self)
            AccessibleAlert::say(self, QStringLiteral("Added ") + BoardMoveRules::itemCount(int(contents.size())));
    });
    dismiss();
}

void AddTextDialog::loadFromFile()
{
    if (!m_services.chooseTextFile)
        return;
    const std::optional<QString> loaded = m_services.chooseTextFile();
    if (loaded) {
        QPointer<AddTextDialog> self(this);
        m_editor->setText(*loaded, [self](bool header) {
            if (self)
                self->setSplitMode(header ? PasteSplitMode::paragraphs : PasteSplitMode::single);
        });
    }
    // The file dialog had the keyboard: typing goes on in the editor,
    // through the panel's keyboard hold (a plain focus change would leave
    // the keys with whatever window the window manager picked).
    if (isShownAsWanted())
        Q_EMIT keyboardWanted(true);
}

// --- Text, mode and counts -----------------------------------------------------------

QString AddTextDialog::text() const
{
    return m_editor->text();
}

void AddTextDialog::setText(const QString& text)
{
    m_editor->setText(text);
}

void AddTextDialog::setSplitMode(PasteSplitMode mode)
{
    m_mode = mode;
    m_editor->setSplitMode(mode);
    refresh();
}

int AddTextDialog::commitCount() const
{
    return PasteSplit::commitCount(m_counts, m_mode);
}

void AddTextDialog::textChanged()
{
    const PasteSplit::Counts before = m_counts;
    m_counts = m_editor->counts();
    // Keep the selected mode one that is offered; each watch acts only on a
    // change of its own count.
    if (m_counts.lines != before.lines && m_mode == PasteSplitMode::lines && m_counts.lines < 2)
        m_mode = PasteSplitMode::single;
    if (m_counts.paragraphs != before.paragraphs && m_mode == PasteSplitMode::paragraphs
        && !PasteSplit::offersParagraphs(m_counts))
        m_mode = PasteSplitMode::single;
    m_editor->setSplitMode(m_mode);
    refresh();
}

void AddTextDialog::refresh()
{
    const bool hasText = m_counts.lines > 0;
    m_form->choiceSection()->setVisible(hasText);
    m_form->choices()->show(m_counts, m_mode);
    const int count = commitCount();
    m_add->setText(count < 2 ? QStringLiteral("Add item") : QStringLiteral("Add %1 items").arg(count));
    m_add->setAccessibleName(m_add->text());
    // A large text's counts follow a change a moment later: until then
    // the button would add what the text no longer says.
    m_add->setEnabled(count > 0 && m_editor->isAnalysisCurrent());
    m_add->updateGeometry();
}

// --- Geometry, backdrop and keys ------------------------------------------------------

void AddTextDialog::placeCard()
{
    m_card->setGeometry(PanelDialogCard::centred(size(), cardMargin, QSize(cardMaxWidth, cardMaxHeight)));
}

void AddTextDialog::backdropPressed(QMouseEvent*)
{
    // A click beside the card closes only a dialog with nothing in it.
    if (m_editor->isEmpty() || (m_editor->isAnalysisCurrent() && m_counts.lines == 0))
        dismiss();
}

SplitChoiceRadio* AddTextDialog::singleChoice() const { return m_form->singleChoice(); }
SplitChoiceRadio* AddTextDialog::paragraphsChoice() const { return m_form->paragraphsChoice(); }
SplitChoiceRadio* AddTextDialog::linesChoice() const { return m_form->linesChoice(); }

} // namespace quorvane

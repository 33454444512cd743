/*
 * Asks for confirmation on top of its parent: the widget paints a dimmed backdrop, and its layout
 * centres a card with the title, the warning and two buttons. The constructor builds all of it
 * once from the board's name. Clicks on the buttons leave as cancelled() or confirmed(), and
 * Escape takes the cancel path too. The handlers here only emit: hiding the dialog and deleting
 * the board are left to whoever receives the signals.
 */
#include "boards/ui/BoardDeleteDialog.h"

#include "boards/ui/BoardsTabRules.h"
#include "ui/DialogButton.h"
#include "ui/FocusLoop.h"
#include "ui/ScrolledAway.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace quorvane {

namespace {

class DeleteCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half the 0.75 pen, so the outline isn't clipped at the widget's edge: on a card
        // 200 wide the frame runs from 0.375 to 199.625 and the stroke covers 0 to 200.
        const QRectF frame = QRectF(rect()).adjusted(0.375, 0.375, -0.375, -0.375);
        painter.setPen(QPen(Theme::glassSeparator(), 0.75));
        painter.setBrush(Theme::surfaceElevated());
        painter.drawRoundedRect(frame, 12, 12);
    }
};

} // namespace

QString BoardDeleteDialog::message()
{
    return QStringLiteral("This can't be undone. The board, all its items, and any embedded images, videos, or files "
                          "will be permanently removed.");
}

BoardDeleteDialog::BoardDeleteDialog(const QString& boardName, QWidget* parent)
    : QWidget(parent), m_card(new DeleteCard(this))
{
    setAccessibleName(BoardsTabRules::deleteQuestion(boardName));
    setFocusPolicy(Qt::StrongFocus);
    // The tab beneath is out of a screen reader's reach too.
    markAsCover(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->addStretch(1);
    outer->addWidget(m_card);
    outer->addStretch(1);

    // Blur 16 plus offset 4 reaches 20 below the card, just what the outer margin leaves free.
    auto* shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setColor(QColor(0, 0, 0, 64));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    m_card->setGraphicsEffect(shadow);

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), Theme::danger(), 14, 0, m_card));
    auto* title = new QLabel(BoardsTabRules::deleteQuestion(boardName), m_card);
    title->setObjectName(QStringLiteral("deleteTitle"));
    title->setFont(Theme::font(14, QFont::DemiBold));
    // A board's name is free text: left to detect the format, QLabel would render a name such as
    // "<b>Plan</b>" as markup.
    title->setTextFormat(Qt::PlainText);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto* text = new QLabel(message(), m_card);
    text->setFont(Theme::font(12));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Theme::subtleText());
    text->setPalette(palette);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new DialogButton(QStringLiteral("Cancel"), DialogButton::Look::plain, m_card);
    m_delete = new DialogButton(QStringLiteral("Delete"), DialogButton::Look::destructive, m_card);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_delete);
    column->addLayout(buttons);
    connect(m_cancel, &QAbstractButton::clicked, this, &BoardDeleteDialog::cancelled);
    connect(m_delete, &QAbstractButton::clicked, this, &BoardDeleteDialog::confirmed);
}

void BoardDeleteDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 128));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

void BoardDeleteDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape ends here; other keys go to QWidget, which ignores them and so lets them travel on to
    // the parent.
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT cancelled();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Qt passes a child's Tab up through its parents, so this also catches Tab from the buttons.
// Returning true ends the search there.
bool BoardDeleteDialog::focusNextPrevChild(bool next)
{
    // The tab beneath the backdrop is out of reach while the question shows.
    FocusLoop::step(m_card, next);
    return true;
}

// Presses on the card's blank parts arrive here too, since the card doesn't handle them, so they
// don't cancel.
void BoardDeleteDialog::mousePressEvent(QMouseEvent* event)
{
    // The backdrop swallows the click: nothing beneath it reacts.
    event->accept();
}

} // namespace quorvane

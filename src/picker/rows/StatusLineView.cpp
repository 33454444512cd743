/*
 * Keeps a small widget tree in step with a status line that a callback supplies. refresh asks the
 * source, then updates the text in place when the line has the same shape, or has rebuild replace
 * the content. It also runs the timer that calls it again, so the clock of an operation in flight
 * keeps moving and a change to another kind stops the ticking. Once stopped, a new operation
 * appears after a call of refresh from outside.
 */
#include "picker/rows/StatusLineView.h"
#include "picker/rows/HairlinePanel.h"

#include "ui/Theme.h"
#include "picker/rows/AccentTextButton.h"
#include "ui/ActivitySpinner.h"
#include "picker/rows/StyledTextLabel.h"
#include "ui/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr int messageLineLimit = 3;

} // namespace

StatusLineView::StatusLineView(Source source, QWidget* parent)
    : QWidget(parent)
    , m_source(std::move(source))
    , m_tick(new QTimer(this))
{
    m_tick->setInterval(tickMs);
    connect(m_tick, &QTimer::timeout, this, &StatusLineView::refresh);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Calls the source at once, so what it captures must be ready by now and must last as long as
    // this view.
    refresh();
}

bool StatusLineView::isTicking() const
{
    return m_tick->isActive();
}

QString StatusLineView::shownText() const
{
    // At most one of the two pointers is set, as rebuild clears both and then fills one or
    // neither.
    if (m_inFlightLabel)
        return m_inFlightLabel->text();
    if (m_message)
        return m_message->styledText().text();
    return {};
}

void StatusLineView::refresh()
{
    const StatusLine line = m_source();
    // The text is left out: from "9s" to "10s" the label changes and the spinner beside it stays
    // the same widget.
    const bool sameShape = line.kind == m_line.kind && line.offersTranslationSettings == m_line.offersTranslationSettings;
    // Stored before rebuild, which reads m_line.
    m_line = line;
    // Without content, as at the first call or after kind none, rebuild runs even for an equal
    // shape.
    if (sameShape && m_content) {
        if (m_inFlightLabel)
            m_inFlightLabel->setText(line.text);
        if (m_message)
            m_message->setStyledText(StyledText({{line.text, FontRole::caption, ColorRole::danger, {}}}));
    } else {
        rebuild();
    }
    // Only an operation in flight has a clock to move.
    if (m_line.kind == StatusLine::Kind::inFlight) {
        // Starting a running timer would begin its interval anew.
        if (!m_tick->isActive())
            m_tick->start();
    } else {
        m_tick->stop();
    }
}

void StatusLineView::rebuild()
{
    // Takes the labels along, being their parent, so both pointers to them must be cleared too.
    delete m_content;
    m_content = nullptr;
    m_inFlightLabel = nullptr;
    m_message = nullptr;
    if (m_line.kind == StatusLine::Kind::none) {
        hide();
        return;
    }
    // A view without parent yet shows with the parent it gets; shown now,
    // it would become a window of its own.
    if (parentWidget())
        show();

    m_content = new QWidget(this);
    if (m_line.kind == StatusLine::Kind::inFlight) {
        auto* row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 2, 0, 0);
        row->setSpacing(6);
        row->addWidget(new ActivitySpinner(12, m_content));
        m_inFlightLabel = new QLabel(m_line.text, m_content);
        m_inFlightLabel->setFont(Theme::Typography::caption());
        QPalette palette = m_inFlightLabel->palette();
        palette.setColor(QPalette::WindowText, Theme::subtleText());
        m_inFlightLabel->setPalette(palette);
        row->addWidget(m_inFlightLabel);
        row->addStretch(1);
    } else {
        auto* box = new QVBoxLayout(m_content);
        box->setContentsMargins(8, 10, 8, 6);
        box->setSpacing(6);
        auto* first = new QHBoxLayout;
        first->setSpacing(6);
        // Created without a parent; it gets m_content as its parent when `first` is added to the
        // box.
        first->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), Theme::danger(), 11),
                         0, Qt::AlignTop);
        m_message = new StyledTextLabel(messageLineLimit, 2, m_content);
        m_message->setStyledText(StyledText({{m_line.text, FontRole::caption, ColorRole::danger, {}}}));
        first->addWidget(m_message, 1);
        box->addLayout(first);
        if (m_line.offersTranslationSettings) {
            auto* buttons = new QHBoxLayout;
            buttons->setSpacing(8);
            buttons->addStretch(1);
            auto* settings = new AccentTextButton(QStringLiteral("gear"), StatusLine::settingsButtonText(), m_content);
            settings->setToolTip(StatusLine::settingsButtonToolTip());
            connect(settings, &AccentTextButton::clicked, this, &StatusLineView::openTranslationSettingsRequested);
            buttons->addWidget(settings);
            box->addLayout(buttons);
        }
    }
    layout()->addWidget(m_content);
    updateGeometry();
}

void StatusLineView::paintEvent(QPaintEvent*)
{
    // The box belongs to errors alone; a spinner line has no background.
    if (m_line.kind != StatusLine::Kind::error)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::danger();
    fill.setAlphaF(0.10);
    QColor stroke = Theme::danger();
    stroke.setAlphaF(0.30);
    HairlinePanel::paint(painter, QRectF(rect()), 6, fill, stroke);
}

} // namespace quorvane

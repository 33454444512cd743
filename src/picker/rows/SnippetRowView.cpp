/*
 * Shows a snippet as a marker, a colour bar and a text column whose lower part is either the
 * preview or a progress line. The constructor builds these widgets once, and showSnippet fills
 * them from the stored snippet and state: at construction, after a real change through setSnippet
 * and on an appearance change. The button bar is the one part built anew, by rebuildBar, when its
 * buttons or the appearance change.
 */
#include "picker/rows/SnippetRowView.h"

#include "ui/Theme.h"
#include "ui/ActivitySpinner.h"
#include "picker/rows/ItemRowModel.h"
#include "ui/LineClampedLabel.h"
#include "picker/rows/RowMarkerView.h"
#include "store/PerceivedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr int kToolTipThreshold = 50;
constexpr int kToolTipCharacters = 500;

// The thin rounded bar in the snippet's colour, as high as the row offers,
// 2 pixels short of it above and below.
class ColorBarView : public QWidget {
public:
    explicit ColorBarView(QWidget* parent)
        : QWidget(parent)
    {
        // 3 wide with a corner radius of 1.5 in paintEvent, so both ends are half circles.
        setFixedWidth(3);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(const std::optional<BoardAccentColor>& color)
    {
        m_color = color;
        update();
    }
    // No height of its own is asked for: the other widgets set the row's height and the bar
    // stretches to it.
    QSize sizeHint() const override { return {3, 0}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 1.5, 1.5);
        painter.fillPath(bar, SnippetRowView::colorBarColor(m_color));
    }

private:
    std::optional<BoardAccentColor> m_color;
};

} // namespace

SnippetRowView::SnippetRowView(const PinnedSnippet& snippet, const SnippetRowState& state,
                               const QList<RowButton>& buttons, QWidget* parent)
    : ListRowView(parent)
    , m_snippet(snippet)
    , m_state(state)
    , m_buttons(buttons)
{
    m_marker = new RowMarkerView(this);
    m_colorBar = new ColorBarView(this);

    m_column = new QWidget(this);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    m_title = new LineClampedLabel(Theme::font(13, QFont::Medium), ColorRole::primaryText, 1, m_column);
    m_preview = new LineClampedLabel(Theme::font(12), ColorRole::metadataText, 2, m_column);
    m_progress = new QWidget(m_column);
    auto* progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(5);
    m_spinner = new ActivitySpinner(11, m_progress);
    m_progressLabel = new QLabel(m_progress);
    m_progressLabel->setFont(Theme::font(12, QFont::Medium));
    // Markup in the progress text is shown as typed instead of being interpreted.
    m_progressLabel->setTextFormat(Qt::PlainText);
    progress->addWidget(m_spinner, 0, Qt::AlignVCenter);
    progress->addWidget(m_progressLabel, 1, Qt::AlignVCenter);
    column->addWidget(m_title);
    column->addWidget(m_preview);
    column->addWidget(m_progress);

    QHBoxLayout* layout = rowLayout();
    layout->addWidget(m_marker, 0, Qt::AlignVCenter);
    // Added without an alignment, unlike its neighbours: with one, the layout would keep it at its
    // hinted height of 0 instead of stretching it.
    layout->addWidget(m_colorBar);
    layout->addWidget(m_column, 1, Qt::AlignVCenter);
    // As high as the bar also while it is hidden: the row never grows
    // under the pointer.
    layout->addStrut(barHeight);

    connect(&Theme::shared(), &Theme::appearanceChanged, this, &SnippetRowView::rebuild);
    rebuild();
}

void SnippetRowView::setSnippet(const PinnedSnippet& snippet, const SnippetRowState& state,
                                const QList<RowButton>& buttons)
{
    if (snippet == m_snippet && state == m_state && buttons == m_buttons)
        return;
    // Compared before the members are overwritten. Other changes leave the bar's buttons in place.
    const bool newButtons = buttons != m_buttons;
    m_snippet = snippet;
    m_state = state;
    m_buttons = buttons;
    showSnippet();
    if (newButtons)
        rebuildBar();
}

QString SnippetRowView::toolTipText(const QString& content)
{
    if (!PerceivedText::longerThan(content, kToolTipThreshold))
        return {};
    return PerceivedText::left(content, kToolTipCharacters);
}

QColor SnippetRowView::colorBarColor(const std::optional<BoardAccentColor>& color)
{
    return color ? Theme::withOpacity(ItemRowModel::accentColorValue(*color), 0.9)
                 : Theme::withOpacity(Theme::accent(), 0.4);
}

QString SnippetRowView::progressText() const
{
    // Asks whether the line would show if the row did, so the answer holds also before the row is
    // on screen.
    return m_progress->isVisibleTo(this) ? m_progressLabel->text() : QString();
}

void SnippetRowView::rebuild()
{
    showSnippet();
    rebuildBar();
}

void SnippetRowView::showSnippet()
{
    ItemRowModel::Marker marker;
    // Index 0 to 8 becomes digit 1 to 9; a negative index, or 9 and beyond, keeps the default
    // marker.
    if (m_state.showsDigit && m_state.index >= 0 && m_state.index <= 8)
        marker = {ItemRowModel::Marker::Kind::position, m_state.index + 1};
    // The row never counts as active for its marker, so the digit's circle stays unfilled.
    m_marker->setMarker(marker, false);
    // m_colorBar is declared as a plain QWidget because its class is local to this source. The
    // constructor puts nothing else there, which the cast relies on.
    static_cast<ColorBarView*>(m_colorBar)->setColor(m_snippet.color);
    m_title->setText(m_snippet.title);
    m_preview->setText(m_snippet.content);
    m_column->setToolTip(toolTipText(m_snippet.content));
    // An empty text still counts as translating: what matters is whether the value is set.
    const bool translating = m_state.translateProgress.has_value();
    m_preview->setVisible(!translating);
    m_progress->setVisible(translating);
    m_progressLabel->setText(m_state.translateProgress.value_or(QString()));
    QPalette palette = m_progressLabel->palette();
    palette.setColor(QPalette::WindowText, Theme::accent());
    m_progressLabel->setPalette(palette);
    updateLook();
}

void SnippetRowView::rebuildBar()
{
    // A snippet is already saved, so its bar has no suggestion to point out.
    auto* bar = new RowButtonBar(rowBar(m_buttons, false), this);
    setBar(bar);
    rowLayout()->addWidget(bar, 0, Qt::AlignVCenter);
    updateLook();
}

} // namespace quorvane

/*
 * Shows one clipboard item as a row: a marker, the content, and trailing parts that change with
 * hover, selection and state. Setters store their value and rebuild what depends on it; changes of
 * look go through updateEmphasis(), which creates or drops the status icons and the action bar and
 * lays the trailing parts out anew. Content is built from a context, so a change to that context
 * replaces the whole content group. A spacer holds the trailing width steady, so the content keeps
 * its width on hover. Clicks leave as signals; the row does not change the item itself.
 */
#include "picker/rows/ClipboardItemRowView.h"

#include "ui/Theme.h"
#include "ui/TimingCurves.h"
#include "picker/state/PickerNavState.h"
#include "picker/rows/RowButtonBar.h"
#include "ui/ActivitySpinner.h"
#include "picker/rows/KindStripeView.h"
#include "picker/rows/RowMarkerView.h"
#include "ui/SymbolView.h"
#include "platform/AppIconLookup.h"
#include "platform/Clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace quorvane {

using ItemRowModel::Emphasis;

namespace {

constexpr int spacing = 10;
constexpr int textVerticalPadding = 9;
constexpr int mediaVerticalPadding = 10;
constexpr int statusIconSize = 11;
constexpr int statusIconPadding = 6;

} // namespace

ClipboardItemRowView::ClipboardItemRowView(const ClipboardItem& item, const ClipboardItemRowState& state,
                                           const PickerFeatures& features, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_state(state)
    , m_features(features)
    , m_clock(&Clock::system())
    , m_appIcon([](const QString& name) { return AppIconLookup::shared().appIcon(name); })
    , m_barFade(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_barFade->setDuration(barFadeMs);
    m_barFade->setEasingCurve(TimingCurves::easeIn());
    m_barFade->setStartValue(1.0);
    m_barFade->setEndValue(0.0);
    connect(m_barFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_fadingBarOpacity = value.toReal();
        update(m_fadingBarRect);
    });
    // The picture is let go at the end; a null pixmap is what tells paintEvent() that no fade
    // runs.
    connect(m_barFade, &QVariantAnimation::finished, this, [this] {
        m_fadingBar = QPixmap();
        update(m_fadingBarRect);
    });
    // Every colour of the row follows the appearance.
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &ClipboardItemRowView::rebuild);

    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(spacing);
    // Needs the layout made just above; the marker and the spacer are created on this first run.
    rebuild();
}

ClipboardItemRowView::~ClipboardItemRowView() = default;

// Worked out afresh on each call from the state and the hover, so it is never stale; the widgets
// follow only when updateEmphasis() runs after a change.
Emphasis ClipboardItemRowView::emphasis() const
{
    return ItemRowModel::emphasis(m_state.isSelected, m_hovered, m_state.isKeyboardHighlighted);
}

// Read when a content column is built, so whoever changes one of these values has to call
// rebuildContent().
ItemContentContext ClipboardItemRowView::contentContext() const
{
    return {m_clock, m_appIcon, m_state.showTranslation, m_state.showTransform, m_activeTranslation};
}

void ClipboardItemRowView::setItem(const ClipboardItem& item)
{
    m_item = item;
    rebuild();
}

void ClipboardItemRowView::setState(const ClipboardItemRowState& state)
{
    if (state == m_state)
        return;
    const bool contentChanged =
        state.showTranslation != m_state.showTranslation || state.showTransform != m_state.showTransform;
    // The bar's pin and snippet buttons follow the state: a bar built for
    // the old one is built again.
    const bool barChanged = state.isPinned != m_state.isPinned || state.isSuggested != m_state.isSuggested;
    // Stored after the comparisons above and before the rebuilding below, which reads m_state.
    m_state = state;
    if (barChanged && m_actionBar) {
        // Later: the change may come from a click on one of its buttons.
        m_layout->removeWidget(m_actionBar);
        // Still a child of the row until the event loop deletes it, so it is hidden to keep it
        // from showing beside the new bar.
        m_actionBar->hide();
        m_actionBar->deleteLater();
        // With the pointer null, updateEmphasis() builds the new bar if the row is lit, and no
        // fade runs for the old one.
        m_actionBar = nullptr;
    }
    if (contentChanged)
        rebuildContent();
    updateActivity();
    updateEmphasis();
}

void ClipboardItemRowView::setFeatures(const PickerFeatures& features)
{
    // Told on every stamp of the row: the same tools keep the bar built.
    if (features == m_features)
        return;
    m_features = features;
    // The buttons depend on the features, so the bar is dropped and updateEmphasis() below makes
    // another if the row is lit.
    if (m_actionBar) {
        delete m_actionBar;
        m_actionBar = nullptr;
    }
    updateEmphasis();
}

void ClipboardItemRowView::setNavState(PickerNavState* navState)
{
    m_navState = navState;
}

void ClipboardItemRowView::setClock(const Clock* clock)
{
    // Null goes back to the system clock. Only the pointer is kept, so the clock must outlive the
    // row.
    m_clock = clock ? clock : &Clock::system();
    rebuildContent();
}

void ClipboardItemRowView::setAppIconLookup(std::function<std::optional<QPixmap>(const QString&)> lookup)
{
    m_appIcon = std::move(lookup);
    rebuildContent();
}

void ClipboardItemRowView::setActiveTranslationSource(std::function<std::optional<QUuid>()> source)
{
    m_activeTranslation = std::move(source);
    rebuildContent();
}

void ClipboardItemRowView::rebuild()
{
    const int vertical = (m_item.isImage || m_item.isFile) ? mediaVerticalPadding : textVerticalPadding;
    m_layout->setContentsMargins(horizontalPadding, vertical, horizontalPadding, vertical);

    // Runs once; later rebuilds keep the marker and the spacer and replace the parts around them.
    if (!m_marker) {
        m_marker = new RowMarkerView(this);
        m_layout->addWidget(m_marker, 0, Qt::AlignVCenter);
        // The content goes between the two.
        m_trailingSpace = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        m_layout->addSpacerItem(m_trailingSpace);
    }
    rebuildContent();

    // Dropped without comparing, since the icons and the activity take their theme colours when
    // they are built; updateActivity() and updateEmphasis() make again what the state calls for.
    delete m_actionBar;
    m_actionBar = nullptr;
    delete m_suggestionMark;
    m_suggestionMark = nullptr;
    delete m_categoryIcon;
    m_categoryIcon = nullptr;
    delete m_activity;
    m_activity = nullptr;
    m_activityLabel = nullptr;
    updateActivity();
    updateEmphasis();
    update();
}

void ClipboardItemRowView::rebuildContent()
{
    // The content is placed by the marker's index, so there is nothing to do before the marker
    // exists.
    if (!m_layout || !m_marker)
        return;
    // Takes the old stripe and column along, both being its children; their pointers are set again
    // below.
    delete m_contentGroup;
    m_contentGroup = new QWidget(this);
    auto* group = new QHBoxLayout(m_contentGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(0);
    m_stripe = nullptr;
    if (const auto stripe = ItemRowModel::stripe(m_item)) {
        m_stripe = new KindStripeView(*stripe, m_contentGroup);
        group->addWidget(m_stripe);
    }
    m_column = new ItemContentColumn(m_item, contentContext(), m_contentGroup);
    m_column->setActive(emphasis() != Emphasis::plain);
    connect(m_column, &ItemContentColumn::labelEditRequested, this,
            [this] { Q_EMIT labelEditorRequested(m_item.id, m_item.customLabel().value_or(QString())); });
    connect(m_column, &ItemContentColumn::openTranslationSettingsRequested, this,
            &ClipboardItemRowView::openTranslationSettingsRequested);
    group->addWidget(m_column, 1, Qt::AlignVCenter);
    // Right after the marker and before the spacer, with the stretch of 1 that gives it the free
    // width.
    m_layout->insertWidget(m_layout->indexOf(m_marker) + 1, m_contentGroup, 1);
    // A child added to a parent already on screen stays hidden until it is shown.
    m_contentGroup->show();
}

void ClipboardItemRowView::updateStatusIcons(Emphasis emphasis)
{
    const bool suggestion = ItemRowModel::showsSuggestionMark(m_state.isSuggested, emphasis);
    const std::optional<ItemCategory> category = ItemRowModel::shownCategory(m_item, m_state.showCategoryBadge, emphasis);

    if (suggestion && !m_suggestionMark)
        m_suggestionMark =
            new SymbolView(QStringLiteral("text.quote"), Theme::accent(), statusIconSize, statusIconPadding, this);
    if (!suggestion && m_suggestionMark) {
        delete m_suggestionMark;
        m_suggestionMark = nullptr;
    }
    // The last icon carries the right padding: 6 for the mark alone, 0 when the category icon
    // follows with its own 6.
    if (m_suggestionMark)
        m_suggestionMark->setRightPadding(category ? 0 : statusIconPadding);

    // An icon for another category is replaced, not changed, so that symbol and tool tip are set
    // together.
    if (m_categoryIcon && (!category || m_categoryIcon->icon() != symbol(*category))) {
        delete m_categoryIcon;
        m_categoryIcon = nullptr;
    }
    if (category && !m_categoryIcon) {
        m_categoryIcon =
            new SymbolView(symbol(*category), Theme::metadataText(), statusIconSize, statusIconPadding, this);
        m_categoryIcon->setToolTip(label(*category));
    }
}

void ClipboardItemRowView::updateActivity()
{
    if (!m_state.isProcessing) {
        delete m_activity;
        m_activity = nullptr;
        m_activityLabel = nullptr;
        return;
    }
    if (!m_activity) {
        m_activity = new QWidget(this);
        auto* row = new QHBoxLayout(m_activity);
        row->setContentsMargins(0, 0, 4, 0);
        row->setSpacing(5);
        row->addWidget(new ActivitySpinner(12, m_activity), 0, Qt::AlignVCenter);
        m_activityLabel = new QLabel(m_activity);
        m_activityLabel->setTextFormat(Qt::PlainText);
        m_activityLabel->setFont(Theme::Typography::metadata());
        QPalette palette = m_activityLabel->palette();
        palette.setColor(QPalette::WindowText, Theme::subtleText());
        m_activityLabel->setPalette(palette);
        row->addWidget(m_activityLabel, 0, Qt::AlignVCenter);
    }
    m_activityLabel->setText(m_state.processingLabel);
}

QString ClipboardItemRowView::activityText() const
{
    return m_activityLabel ? m_activityLabel->text() : QString();
}

void ClipboardItemRowView::showActionBar(bool shown)
{
    if (shown && !m_actionBar) {
        // stop() does not emit finished, so the fading picture has to be dropped by hand.
        m_barFade->stop();
        m_fadingBar = QPixmap();
        m_actionBar = new RowButtonBar(barEntries(), this);
        connect(m_actionBar, &RowButtonBar::triggered, this, &ClipboardItemRowView::onButton);
    } else if (!shown && m_actionBar) {
        // The bar goes at once; a picture of it fades where it was.
        if (m_barFadeEnabled && m_actionBar->isVisible()) {
            // The picture and its place can only be taken while the bar is alive, so both come
            // before the delete.
            m_fadingBar = m_actionBar->grab();
            m_fadingBarRect = m_actionBar->geometry();
            m_fadingBarOpacity = 1;
            m_barFade->start();
        }
        delete m_actionBar;
        m_actionBar = nullptr;
    }
}

QList<RowBarEntry> ClipboardItemRowView::barEntries() const
{
    // Used both to build the bar and to measure it, so the reserved room is reckoned from the same
    // buttons.
    return rowBar(itemRowButtons(m_item, m_state.isPinned, m_features), m_state.isSuggested);
}

int ClipboardItemRowView::trailingRoom() const
{
    // The activity shows in every look; the status icons of a plain row
    // and the bar of a lit one take turns after it.
    const int activity = m_activity ? m_activity->sizeHint().width() + spacing : 0;
    // Asked for the plain look whatever the current one is, so the result stays the same through a
    // hover.
    const bool suggestion = ItemRowModel::showsSuggestionMark(m_state.isSuggested, Emphasis::plain);
    const bool category = ItemRowModel::shownCategory(m_item, m_state.showCategoryBadge, Emphasis::plain).has_value();
    int icons = 0;
    if (suggestion)
        icons += statusIconSize + (category ? 0 : statusIconPadding) + spacing;
    if (category)
        icons += statusIconSize + statusIconPadding + spacing;
    const int bar = RowButtonBar::widthFor(barEntries()) + spacing;
    // With a bar 120 wide, both icons and no activity: icons 21 + 27 = 48, bar 130, so 130 is kept
    // and the plain row's spacer fills the other 82.
    return activity + std::max(icons, bar);
}

void ClipboardItemRowView::updateEmphasis()
{
    const Emphasis current = emphasis();
    m_marker->setMarker(
        ItemRowModel::marker(m_state.index, m_state.isSelected, m_state.isMultiSelectMode, m_state.selectionOrder),
        current == Emphasis::active);
    if (m_column)
        m_column->setActive(current != Emphasis::plain);
    // This and the next call may create or delete widgets, so they run before the trailing parts
    // are gathered below.
    updateStatusIcons(current);
    showActionBar(current != Emphasis::plain);

    // The trailing parts, in their order.
    for (QWidget* trailing : {static_cast<QWidget*>(m_suggestionMark), static_cast<QWidget*>(m_categoryIcon),
                              m_activity, static_cast<QWidget*>(m_actionBar)})
        if (trailing)
            m_layout->removeWidget(trailing);
    // All are out of the layout now and are appended again, which keeps their order even when one
    // was just created: mark, category, activity, bar.
    int shown = 0;
    for (QWidget* trailing : {static_cast<QWidget*>(m_suggestionMark), static_cast<QWidget*>(m_categoryIcon),
                              m_activity, static_cast<QWidget*>(m_actionBar)}) {
        if (trailing) {
            m_layout->addWidget(trailing, 0, Qt::AlignVCenter);
            trailing->show();
            shown += trailing->sizeHint().width() + spacing;
        }
    }
    m_trailingSpace->changeSize(std::max(0, trailingRoom() - shown), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // changeSize() alone does not make the layout reckon again.
    m_layout->invalidate();
    update();
}

void ClipboardItemRowView::onButton(RowButton button)
{
    switch (button) {
    case RowButton::preview:
        Q_EMIT previewRequested();
        break;
    case RowButton::pin:
    case RowButton::unpin:
        Q_EMIT pinRequested();
        break;
    case RowButton::saveSnippet:
        Q_EMIT saveSnippetRequested();
        break;
    case RowButton::pastePlain:
        Q_EMIT pastePlainRequested();
        break;
    case RowButton::extractText:
        Q_EMIT extractTextRequested();
        break;
    case RowButton::pickColor:
        Q_EMIT pickColorRequested();
        break;
    case RowButton::removeBackground:
        Q_EMIT removeBackgroundRequested(m_item.id);
        break;
    case RowButton::remove:
        Q_EMIT deleteRequested();
        break;
    case RowButton::edit:
        break;
    }
}

// Changes the look alone: unlike the pointer events, it neither writes to the nav state nor emits
// hoveredChanged.
void ClipboardItemRowView::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    updateEmphasis();
}

void ClipboardItemRowView::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    if (m_navState) {
        m_navState->setHoveredId(m_item.id);
        // The pointer takes over from the keyboard.
        if (m_navState->isUsingKeyboard())
            m_navState->setUsingKeyboard(false);
    }
    updateEmphasis();
    Q_EMIT hoveredChanged(true);
}

void ClipboardItemRowView::leaveEvent(QEvent*)
{
    m_hovered = false;
    // A press does not outlast the pointer's stay, so a release after coming back does not select.
    m_pressed = false;
    // Whatever another row wrote meanwhile: the last event wins.
    if (m_navState)
        m_navState->setHoveredId(std::nullopt);
    updateEmphasis();
    Q_EMIT hoveredChanged(false);
}

void ClipboardItemRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Accepted so that the release comes to this row; the choice between select and toggle
        // waits until then.
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ClipboardItemRowView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // No double-click action: the second click is one more single click.
    mousePressEvent(event);
}

void ClipboardItemRowView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    if (!rect().contains(event->position().toPoint()))
        return;
    // The modifier counts as held at the release, not at the press.
    if (event->modifiers() & Qt::ControlModifier)
        Q_EMIT toggleSelectRequested();
    else
        Q_EMIT selectRequested();
}

void ClipboardItemRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Emphasis current = emphasis();
    const QRectF frame(rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    if (current == Emphasis::selected)
        painter.fillPath(shape, Theme::glassRowSelected());
    else if (current == Emphasis::active)
        painter.fillPath(shape, Theme::glassRowHover());

    if (current != Emphasis::plain) {
        // Stroked inside the edge.
        const qreal line = current == Emphasis::selected ? 1.0 : 0.5;
        // Moved in by half the pen's width: a line of 1 goes in by 0.5 and lowers the radius by
        // 0.5, so the stroke is not clipped at the row's edge.
        const QRectF inner = frame.adjusted(line / 2, line / 2, -line / 2, -line / 2);
        painter.setPen(QPen(Theme::glassSeparator(), line));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inner, cornerRadius - line / 2, cornerRadius - line / 2);
    }

    // Painted by the row itself, so status icons that have come back lie over the fading bar.
    if (!m_fadingBar.isNull() && m_fadingBarOpacity > 0) {
        painter.setOpacity(m_fadingBarOpacity);
        painter.drawPixmap(m_fadingBarRect.topLeft(), m_fadingBar);
    }
}

} // namespace quorvane

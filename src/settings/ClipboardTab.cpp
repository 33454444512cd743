/*
 * Shows and edits the store's session length, item limit and duplicate removal, and can clear the
 * session. An edit copies the store's current settings, changes one field, hands the copy back and
 * saves it. The store's settingsChanged signal then leads to showFromStore(), which covers the
 * limit and the duplicates switch. The session length goes another way: it is read from the store
 * once, at construction, and afterwards lives in m_selected and m_customMinutes. The store is used
 * without a test, so it must exist before the tab is built.
 */
#include "settings/ClipboardTab.h"

#include "settings/SettingsControls.h"
#include "store/ClipboardManager.h"
#include "ui/GlassSeparator.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// One session-length choice of the grid: the accent fill when chosen.
class DurationButton : public QAbstractButton {
public:
    // The class gives no size hint, so the grid goes by the minimum width, the fixed height and
    // the expanding policy, which let the columns share the card's width evenly.
    DurationButton(const QString& label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(QStringLiteral("Auto-clear after ") + label);
        setToolTip(accessibleName());
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(10);
        setFixedHeight(32);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

    // Shown as chosen; a press of the chosen one starts its countdown again,
    // so it stays a plain button rather than a checked one.
    void setSelected(bool selected)
    {
        m_selected = selected;
        // The button isn't checkable, so a screen reader would not learn of the choice from its
        // state; the description says it instead.
        setAccessibleDescription(selected ? QStringLiteral("chosen") : QString());
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    // Paints the whole button, since QAbstractButton draws nothing itself. The chosen one swaps
    // both fill and text colour, so the label stands out against the accent.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = m_selected;
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected ? Theme::accent() : Theme::glassBadgeFill());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        painter.setFont(Theme::font(12, selected ? QFont::DemiBold : QFont::Normal));
        painter.setPen(selected ? Theme::windowBackground() : Theme::subtleText());
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (showsFocusRing(this)) {
            // On the chosen button an accent ring would vanish into the accent fill, hence white
            // there.
            painter.setPen(QPen(Theme::withOpacity(selected ? QColor(Qt::white) : Theme::accent(), 0.7), 1.5));
            painter.setBrush(Qt::NoBrush);
            // Inset by 1 with a 1.5 pen, the ring covers 0.25 to 1.75 from the edge and stays
            // inside the button. The radius shrinks by the same 1, from 8 to 7, to run parallel to
            // the outer corner.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
        }
    }

private:
    bool m_selected = false;
};

} // namespace

// Builds the controls and connects them first, then fills them from the store at the end.
ClipboardTab::ClipboardTab(const SettingsServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SettingsCard(14, this);
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();

    layout->addWidget(makeSectionHeader(QStringLiteral("Auto-clear after")));
    layout->addWidget(makeDescription(QStringLiteral("Choose how long Quorvane keeps items before wiping the list. "
                                                     "\u201CNever\u201D turns the wipe off: items stay until you clear them, within Max items "
                                                     "and the auto-delete age in Privacy.")));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    int index = 0;
    for (SessionLength::Option option : SessionLength::options()) {
        auto* button = new DurationButton(SessionLength::label(option), card);
        m_durationButtons.insert(option, button);
        // Fills rows of three from the left in the order of options(): index 4 lands in row 1,
        // column 1, both counted from 0.
        grid->addWidget(button, index / 3, index % 3);
        // The option is captured by value because the loop variable is gone by the time of a
        // click.
        connect(button, &QAbstractButton::clicked, this, [this, option] { chooseDuration(option); });
        ++index;
    }
    layout->addLayout(grid);

    // A widget of its own rather than a bare layout, so that showSelection() can hide the label
    // and the stepper in one go.
    m_customRow = new QWidget(card);
    auto* customLayout = new QHBoxLayout(m_customRow);
    customLayout->setContentsMargins(0, 0, 0, 0);
    customLayout->setSpacing(8);
    auto* durationLabel = new ThemedLabel(QStringLiteral("Duration:"), Theme::Typography::settingsLabel(),
                                          &Theme::subtleText, m_customRow);
    durationLabel->setWordWrap(false);
    customLayout->addWidget(durationLabel);
    m_customStepper = new StepperControl(QStringLiteral("custom duration"), 56, 11, m_customRow);
    customLayout->addWidget(m_customStepper);
    customLayout->addStretch(1);
    layout->addWidget(m_customRow);
    // The range is in minutes, while the store keeps the session length in seconds.
    m_customStepper->setRange({SessionLength::minimumMinutes, SessionLength::maximumMinutes, SessionLength::stepMinutes});
    connect(m_customStepper, &StepperControl::stepped, this, &ClipboardTab::stepCustomMinutes);
    // Here the stepper hands over a full number of minutes, where stepped gives a direction. The
    // display is updated first, then the length is written: 90 minutes become 5400 seconds.
    connect(m_customStepper, &StepperControl::requestedValue, this, [this](int minutes) {
        m_customMinutes = minutes;
        showSelection();
        writeSessionLength(double(m_customMinutes) * 60.0);
    });

    layout->addWidget(new GlassSeparator);

    auto* maxRow = new QWidget(card);
    auto* maxLayout = new QHBoxLayout(maxRow);
    maxLayout->setContentsMargins(0, 0, 0, 0);
    maxLayout->addWidget(makeTitleColumn(QStringLiteral("Max items"),
                                         QStringLiteral("Maximum number of items to keep in the picker."), maxRow),
                         1);
    m_maxItems = new StepperControl(QStringLiteral("max items"), 36, 10, maxRow);
    maxLayout->addWidget(m_maxItems);
    layout->addWidget(maxRow);
    m_maxItems->setRange({maxItemsLowest, maxItemsHighest, maxItemsStep});
    connect(m_maxItems, &StepperControl::stepped, this, &ClipboardTab::stepMaxItems);
    connect(m_maxItems, &StepperControl::requestedValue, this, &ClipboardTab::setMaxItems);

    layout->addWidget(new GlassSeparator);

    m_removeDuplicates = new SettingsToggleRow(QStringLiteral("Remove duplicates"),
                                               QStringLiteral("Automatically remove duplicate items from the clipboard."),
                                               card);
    layout->addWidget(m_removeDuplicates);
    connect(m_removeDuplicates, &SettingsToggleRow::toggledByUser, this, [this](bool on) {
        // setSettings() takes the whole set, so the change starts from a copy of the current one;
        // a fresh StoreSettings would reset the other fields.
        StoreSettings settings = m_services.store->settings();
        settings.removeDuplicates = on;
        m_services.store->setSettings(settings);
        m_services.store->saveSettings();
    });

    layout->addWidget(new GlassSeparator);

    PillButton::Look look;
    look.symbolSize = 10;
    look.font = Theme::font(11, QFont::Medium);
    look.color = &Theme::subtleText;
    m_clearSession = new PillButton(QStringLiteral("trash.fill"), QStringLiteral("Clear Session"), look, card);
    m_clearSession->setAccessibleDescription(QStringLiteral("Empties the history and the quick pins now"));
    auto* clearRow = new QHBoxLayout;
    clearRow->addStretch(1);
    clearRow->addWidget(m_clearSession);
    layout->addLayout(clearRow);
    connect(m_clearSession, &QAbstractButton::clicked, this, [this] { m_services.store->clearAll(); });

    // The session length is left out of this on purpose of the flow: Custom can be selected with
    // nothing written yet, and reading the stored length on a settings change would throw that
    // selection away.
    connect(m_services.store, &ClipboardManager::settingsChanged, this, &ClipboardTab::showFromStore);
    showStoredSessionLength();
    showFromStore();
}

// Turns the stored seconds into one of the options, plus minutes when the length is a custom one.
// For the other options m_customMinutes keeps its value, so the stepper has something to start
// from when Custom is picked later.
void ClipboardTab::showStoredSessionLength()
{
    const SessionLength::Choice choice = SessionLength::fromStoredSeconds(m_services.store->settings().sessionDuration);
    m_selected = choice.option;
    if (choice.customMinutes)
        m_customMinutes = *choice.customMinutes;
    showSelection();
}

// Brings the buttons, the custom row and its stepper in line with m_selected and m_customMinutes.
// It writes nothing to the store, so whoever changes those two calls this and saves separately.
void ClipboardTab::showSelection()
{
    // The cast holds because the constructor puts nothing but DurationButtons into the map; that
    // class is local to this file.
    for (auto it = m_durationButtons.cbegin(); it != m_durationButtons.cend(); ++it)
        static_cast<DurationButton*>(it.value())->setSelected(it.key() == m_selected);
    m_customRow->setVisible(m_selected == SessionLength::Option::custom);
    // The stepper gets the number and the text to show for it: 45 appears as "45 min".
    m_customStepper->setValue(int(m_customMinutes), QString::number(m_customMinutes) + QStringLiteral(" min"));
}

void ClipboardTab::showFromStore()
{
    const StoreSettings& settings = m_services.store->settings();
    m_maxItems->setValue(settings.maxRemember);
    m_removeDuplicates->setOn(settings.removeDuplicates);
}

// Runs for the option already chosen too, and writes it again, which restarts its countdown.
void ClipboardTab::chooseDuration(SessionLength::Option option)
{
    m_selected = option;
    showSelection();
    // Custom writes nothing until its stepper is used.
    if (const std::optional<int> seconds = SessionLength::seconds(option))
        writeSessionLength(*seconds);
}

// Writes even when stepped() gives back the same number, so the countdown restarts on each step.
void ClipboardTab::stepCustomMinutes(int direction)
{
    m_customMinutes = SessionLength::stepped(m_customMinutes, direction);
    showSelection();
    writeSessionLength(double(m_customMinutes) * 60.0);
}

// The single way from this tab to a new session length, for the fixed options and the custom one
// alike. startSessionTimer() takes no length, so the new one must be in the store before it is
// called.
void ClipboardTab::writeSessionLength(double seconds)
{
    StoreSettings settings = m_services.store->settings();
    settings.sessionDuration = seconds;
    m_services.store->setSettings(settings);
    m_services.store->saveSettings();
    // The countdown starts over, also for the length already chosen.
    m_services.store->startSessionTimer();
}

void ClipboardTab::stepMaxItems(int direction)
{
    // Added in 64 bits, so a stored limit near the top of int can't overflow before the check
    // below.
    const qint64 value = qint64(m_services.store->settings().maxRemember) + direction * maxItemsStep;
    // A step that would leave the range is dropped, not cut to the limit. With a step of 10, say,
    // a value 5 below the highest stays where it is on a step up.
    if (value < maxItemsLowest || value > maxItemsHighest)
        return;
    setMaxItems(int(value));
}

// Reached from stepMaxItems() with a checked value and directly from the stepper when it asks for
// a number. An unchanged value returns early, which spares the store a needless save.
void ClipboardTab::setMaxItems(int value)
{
    if (value == m_services.store->settings().maxRemember)
        return;
    StoreSettings settings = m_services.store->settings();
    settings.maxRemember = value;
    m_services.store->setSettings(settings);
    m_services.store->saveSettings();
}

} // namespace quorvane

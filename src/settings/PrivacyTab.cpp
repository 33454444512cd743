/*
 * Presents the privacy settings on one card and keeps it in step with the store. The constructor
 * lays out the rows, ties plain switches to StoreSettings fields through addSwitch and ends with
 * showFromStore. From then on data runs in a circle: an action by the user changes a copy of the
 * settings, hands it back and saves, and settingsChanged makes showFromStore read the store into
 * the widgets. Notes about what this session can do are worked out in showEvent instead. The store
 * must not be null, since the constructor already connects to it and reads it.
 */
#include "settings/PrivacyTab.h"

#include "settings/backup/BackupSummary.h"

#include "platform/AppIconLookup.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/FileManager.h"
#include "settings/ExcludedAppRows.h"
#include "settings/ExcludedApps.h"
#include "settings/SettingsControls.h"
#include "store/ClipboardManager.h"
#include "ui/AccessibleAlert.h"
#include "ui/GlassSeparator.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvane {

namespace {

const QString kPrivacyPage = QStringLiteral("https://quorvane.app/privacy#accessibility");

// The rounded box of the disclosure card.
class DisclosureCard : public QWidget {
public:
    explicit DisclosureCard(QWidget* parent) : QWidget(parent)
    {
        // Qt then fills no background of its own, so the corners outside the rounded box show what
        // lies behind the card.
        setAttribute(Qt::WA_NoSystemBackground);
        // The colours are fetched from Theme during painting, so a repaint is all that a change of
        // appearance needs.
        QObject::connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::glassSeparator(), 0.5));
        painter.setBrush(Theme::glassBadgeFill());
        // The pen is 0.5 wide and centred on the outline, so the box is drawn in by half of that.
        // On a card 100 wide the outline runs from 0.25 to 99.75 and its outer edge from 0 to 100,
        // so nothing is cut off at the border.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    }
};

// An accent bullet and a wrapping text beside it.
QWidget* bullet(const QString& text, QWidget* parent, ThemedLabel** labelOut = nullptr)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* dot = new QLabel(QStringLiteral("\u2022"), row);
    dot->setFont(Theme::font(11, QFont::DemiBold));
    QPalette p = dot->palette();
    p.setColor(QPalette::WindowText, Theme::accent());
    dot->setPalette(p);
    layout->addWidget(dot, 0, Qt::AlignTop);
    auto* label = new ThemedLabel(text, Theme::font(11), &Theme::subtleText, row);
    layout->addWidget(label, 1);
    // Lets the caller keep the text label, as the bullet naming the history folder does; the other
    // callers leave the pointer null.
    if (labelOut)
        *labelOut = label;
    return row;
}

PillButton::Look pillLook(int horizontal, int vertical)
{
    // Only the fields set here differ from the defaults of PillButton::Look. The two paddings are
    // parameters because "Add app" uses 12 and 6 while the buttons of the disclosure card use 10
    // and 5.
    PillButton::Look look;
    look.symbolSize = 10;
    look.font = Theme::font(11, QFont::Medium);
    look.color = &Theme::subtleText;
    look.horizontalPadding = horizontal;
    look.verticalPadding = vertical;
    return look;
}

} // namespace

PrivacyTab::PrivacyTab(const SettingsServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SettingsCard(14, this);
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();

    layout->addWidget(makeSectionHeader(QStringLiteral("Privacy")));
    layout->addWidget(buildDisclosureCard());
    layout->addWidget(new GlassSeparator);

    layout->addWidget(makeSubsectionHeader(QStringLiteral("What gets skipped")));
    // The last argument of addSwitch is a pointer to a StoreSettings member. It is the whole link
    // between a row and its setting: the row reads that field in showFromStore and writes it when
    // toggled. A new plain switch needs only one such call.
    addSwitch(layout, QStringLiteral("Skip passwords that apps flag as sensitive"),
              QStringLiteral("When an app marks copied text as confidential (1Password, browsers, and most banking "
                             "apps do this), Quorvane ignores it. Turn on the toggle below to also block specific "
                             "apps by name."),
              &StoreSettings::respectPrivacyMarkers);
    addSwitch(layout, QStringLiteral("Block known password managers"),
              QStringLiteral("Skips clipboard content from 1Password, Bitwarden, KeePassXC, Proton Pass, and more "
                             "\u2014 regardless of how those apps signal privacy."),
              &StoreSettings::excludePasswordManagers);

    // The preset list, folded away until asked for.
    m_presetRows = new QWidget;
    auto* presetLayout = new QVBoxLayout(m_presetRows);
    presetLayout->setContentsMargins(0, 6, 0, 0);
    presetLayout->setSpacing(4);
    // These rows are built once and showFromStore does not touch them. They list the presets
    // whether or not the switch above is on, so the user can see what that switch covers.
    for (const QString& windowClass : ExcludedApps::sortedPresets()) {
        auto* row = new QWidget(m_presetRows);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        rowLayout->addWidget(ExcludedAppRows::appIcon(windowClass, m_services.applications, row));
        rowLayout->addWidget(new ThemedLabel(QStringLiteral("\u2022 ")
                                                 + ExcludedApps::displayName(windowClass, m_services.applications)
                                                 + QStringLiteral(" \u2014 ") + windowClass,
                                             Theme::font(11), &Theme::subtleText, row),
                             1);
        presetLayout->addWidget(row);
    }
    m_presetList = new DisclosureGroup(QStringLiteral("Show preset list"), QStringLiteral("Hide preset list"),
                                       m_presetRows, card);
    layout->addWidget(m_presetList);

    // The user's own list.
    auto* custom = new QWidget(card);
    auto* customLayout = new QVBoxLayout(custom);
    customLayout->setContentsMargins(0, 4, 0, 0);
    customLayout->setSpacing(8);
    customLayout->addWidget(new ThemedLabel(QStringLiteral("Custom excluded apps"), Theme::Typography::settingsLabel(),
                                            &Theme::primaryText, custom));
    m_customHint = new ThemedLabel(QStringLiteral("Add any app you don't want Quorvane to capture from (banking apps, "
                                                  "internal tools, etc.)."),
                                   Theme::font(11), &Theme::subtleText, custom);
    customLayout->addWidget(m_customHint);
    m_customRows = new ExcludedAppRows(m_services.applications, custom);
    // Removing goes the long way round: the row reports its window class, removeExcludedApp
    // changes the stored list, and settingsChanged brings showFromStore, which finds the lists
    // different and rebuilds. The row is not deleted here.
    m_customRows->onRemove = [this](const QString& windowClass) { removeExcludedApp(windowClass); };
    customLayout->addWidget(m_customRows);
    m_addApp = new PillButton(QStringLiteral("plus"), QStringLiteral("Add app\u2026"), pillLook(12, 6), custom);
    customLayout->addWidget(m_addApp, 0, Qt::AlignLeft);
    connect(m_addApp, &QAbstractButton::clicked, this, &PrivacyTab::chooseApplication);
    layout->addWidget(custom);

    layout->addWidget(new GlassSeparator);
    layout->addWidget(makeSubsectionHeader(QStringLiteral("What gets captured")));
    addSwitch(layout, QStringLiteral("Capture window title"),
              QStringLiteral("Save the title of the window you copied from (e.g. \u201CChrome \u2014 GitHub Pull "
                             "#245\u201D), shown alongside the app name in history. Helps tell apart similar-looking "
                             "items copied from different pages or files. Turn off if you'd rather not have window "
                             "names like \u201CRe: salary review\u201D or file paths in your history."),
              &StoreSettings::captureWindowTitle);
    layout->addWidget(new GlassSeparator);
    addSwitch(layout, QStringLiteral("Show context around each copy"),
              QStringLiteral("Saves a few words around what you copied, shown as a subtle hint in the history list "
                             "\u2014 useful for telling apart similar items like IDs or API keys. Works in most "
                             "browsers, editors, terminals, and desktop apps. A few aren\u2019t supported. Everything "
                             "stays on your computer."),
              &StoreSettings::captureSurroundingContext);
    m_contextNote = new ThemedLabel(QStringLiteral("No accessibility bus runs in this session, so Quorvane can't read "
                                                   "the text around a copy here."),
                                    Theme::font(11), &Theme::orange, card);
    // Starts hidden; showEvent decides, since only then is the session asked whether surrounding
    // text can be read.
    m_contextNote->hide();
    layout->addWidget(m_contextNote);
    layout->addWidget(new GlassSeparator);

    layout->addWidget(makeSubsectionHeader(QStringLiteral("How long it's remembered")));
    auto* retentionRow = new QWidget(card);
    auto* retentionLayout = new QHBoxLayout(retentionRow);
    retentionLayout->setContentsMargins(0, 4, 0, 0);
    retentionLayout->addWidget(makeTitleColumn(QStringLiteral("Auto-delete items older than"),
                                               QStringLiteral("Pinned items, Snippets, and Boards are never deleted by "
                                                              "this."),
                                               retentionRow),
                               1);
    m_retention = new QComboBox(retentionRow);
    m_retention->setAccessibleName(QStringLiteral("Auto-delete items older than"));
    m_retention->setToolTip(m_retention->accessibleName());
    m_retention->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each item carries the raw value of its period as data beside the shown name. Both directions
    // go by that data, so the names can be reworded or the order changed without selecting or
    // storing the wrong period.
    for (RetentionPeriod period : allRetentionPeriods())
        m_retention->addItem(BackupSummary::retentionName(period), rawValue(period));
    retentionLayout->addWidget(m_retention, 0, Qt::AlignTop);
    layout->addWidget(retentionRow);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex. That keeps
    // showFromStore from writing the setting back and starting another round of settingsChanged.
    connect(m_retention, &QComboBox::activated, this, [this](int index) {
        const auto period = retentionPeriodFromRaw(m_retention->itemData(index).toString());
        // Data that names no known period leaves the settings as they are.
        if (!period)
            return;
        StoreSettings settings = m_services.store->settings();
        settings.retentionPeriod = *period;
        m_services.store->setSettings(settings);
        m_services.store->saveSettings();
        // Comes after the new period is in the store, so the sweep goes by the new choice and a
        // shorter period takes effect right away.
        m_services.store->sweepExpiredItems();
    });

    // Not made with addSwitch, because it shows the opposite of saveHistoryToDisk and a change
    // also has to write or wipe files. It therefore stays out of m_bound and is set by hand in
    // showFromStore.
    m_memoryOnly = new SettingsToggleRow(
        QStringLiteral("Don't save history to your computer"),
        QStringLiteral("Clipboard history exists only while Quorvane is open. When you quit, everything is gone "
                       "\u2014 nothing is written to your hard drive. Snippets and Boards are unaffected."),
        card);
    layout->addWidget(m_memoryOnly);
    // Added to m_rows all the same, so row() can find this switch by its title like the others.
    m_rows.append(m_memoryOnly);
    connect(m_memoryOnly, &SettingsToggleRow::toggledByUser, this, &PrivacyTab::setMemoryOnly);
    m_wipeNote = new ThemedLabel(QString(), Theme::font(11), &Theme::danger, card);
    m_wipeNote->hide();
    // The note starts empty and hidden. Its text is filled in when historyWipeFailed arrives, as
    // the folder's path is part of it.
    AccessibleAlert::attach(m_wipeNote);
    layout->addWidget(m_wipeNote);

    // The row is kept in a member, unlike the other addSwitch rows, because showEvent must enable
    // or disable it.
    m_lockClear = addSwitch(
        layout, QStringLiteral("Clear clipboard when screen locks"),
        QStringLiteral("Wipes the system clipboard the moment your screen locks. Your Quorvane history stays."),
        &StoreSettings::clearOnScreenLock);
    m_lockNote = new ThemedLabel(QStringLiteral("No screen lock can be heard in this session, so Quorvane can't clear "
                                                "the clipboard when the screen locks here."),
                                 Theme::font(11), &Theme::orange, card);
    m_lockNote->hide();
    layout->addWidget(m_lockNote);
    layout->addWidget(new GlassSeparator);
    layout->addWidget(makeSubsectionHeader(QStringLiteral("Panic button")));
    addSwitch(layout, QStringLiteral("Clear all history with a keyboard shortcut (Ctrl+Alt+Shift+Backspace)"),
              QStringLiteral("Press Ctrl+Alt+Shift+Backspace from anywhere to instantly wipe your clipboard history. "
                             "You'll see a confirmation prompt before anything is deleted."),
              &StoreSettings::quickWipeShortcutEnabled);

    // A change made anywhere reaches the tab this way, including the tab's own writes, so the
    // handlers that store a setting do not update the widgets themselves.
    connect(m_services.store, &ClipboardManager::settingsChanged, this, &PrivacyTab::showFromStore);
    // The wipe ends some time after setMemoryOnly has returned, so its failure can only be shown
    // from here. The advice to turn the switch off and on again works because turning it on calls
    // the wipe once more.
    connect(m_services.store, &ClipboardManager::historyWipeFailed, this, [this] {
        m_wipeNote->setText(QStringLiteral("Some history files could not be deleted from ")
                            + displayPath(m_services.store->clipboardHistoryDir())
                            + QStringLiteral(". Check the folder's permissions, then turn this switch off and on again."));
        AccessibleAlert::show(m_wipeNote);
    });
    // Fills the widgets for the first time. It must come last, since it uses the combo box, the
    // memory-only row and the custom rows made above.
    showFromStore();
}

// Builds the box at the top of the tab: a heading, three short statements, a foldable group of
// longer ones and two buttons. It also sets m_folderBullet, m_details, m_openFolder and m_showLog,
// so it has to run before anything uses those.
QWidget* PrivacyTab::buildDisclosureCard()
{
    auto* card = new DisclosureCard(this);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto* header = new QWidget(card);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(8);
    headerLayout->addWidget(new SymbolLabel(QStringLiteral("shield.lefthalf.filled"), 14, &Theme::accent, header));
    headerLayout->addWidget(new ThemedLabel(QStringLiteral("How Quorvane handles your clipboard"),
                                            Theme::font(12, QFont::DemiBold), &Theme::primaryText, header),
                            1);
    layout->addWidget(header);

    auto* bullets = new QWidget(card);
    auto* bulletLayout = new QVBoxLayout(bullets);
    bulletLayout->setContentsMargins(0, 0, 0, 0);
    bulletLayout->setSpacing(6);
    bulletLayout->addWidget(bullet(QStringLiteral("Everything stays on your computer. What you copy is never uploaded "
                                                  "to anyone \u2014 not to us, not anywhere."),
                                   bullets));
    bulletLayout->addWidget(bullet(QStringLiteral("Password managers and copies marked as sensitive are skipped while "
                                                  "their switches below are on \u2014 before Quorvane reads any "
                                                  "clipboard content. Password fields are never read."),
                                   bullets));
    // The folder is shown through displayPath, so a path under the home directory appears with
    // "~". The label is kept in m_folderBullet.
    bulletLayout->addWidget(bullet(QStringLiteral("Your history lives in ") + displayPath(m_services.supportDir)
                                       + QStringLiteral(" \u2014 open the folder below and verify for yourself."),
                                   bullets, &m_folderBullet));
    layout->addWidget(bullets);

    auto* details = new QWidget;
    auto* detailLayout = new QVBoxLayout(details);
    detailLayout->setContentsMargins(0, 6, 0, 0);
    detailLayout->setSpacing(6);
    // The loop makes five bullets. The strings joined with + form one entry, the last, so a comma
    // in place of a + would split that text into separate bullets.
    for (const QString& text :
         {QStringLiteral("Quorvane checks your clipboard a few times a second so the picker stays up to date. You can "
                         "pause this anytime from the picker or the tray icon."),
          QStringLiteral("Alongside each item Quorvane records which app you copied from and the title of the front "
                         "window (e.g. \u201CChrome \u2014 GitHub Pull #245\u201D) so similar-looking items can be "
                         "told apart."),
          QStringLiteral("If you turn on \u201CShow context around each copy\u201D below, Quorvane also reads up to 60 "
                         "characters before and 30 after your selection from the source app, through the desktop's "
                         "accessibility interface (AT-SPI)."),
          QStringLiteral("Apps share their text with the accessibility interface only while the desktop's "
                         "accessibility support is on; where an app keeps its text to itself, no context is saved. "
                         "Quorvane never changes that setting for you."),
          QStringLiteral("\u201CReport a Problem\u201D sends something only when you press Send: your description, "
                         "app and Linux versions, your computer model, a snapshot of the app's health (permission "
                         "status, feature settings, item counts,")
              + QStringLiteral(" where the app is installed, keyboard layout and language \u2014 never any content),")
              + QStringLiteral(" and the diagnostic log \u2014 included by default, with a checkbox to leave it out. "
                               "The log contains event names, app names, lengths and error codes, never clipboard "
                               "content, and you can open the exact file first. Screenshots are attached only by you, "
                               "never captured by Quorvane, and stay visible in the dialog until you send.")})
        detailLayout->addWidget(bullet(text, details));
    PillButton::Look linkLook;
    linkLook.symbolSize = 9;
    linkLook.font = Theme::font(11, QFont::Medium);
    linkLook.color = &Theme::accent;
    linkLook.horizontalPadding = 0;
    linkLook.verticalPadding = 2;
    linkLook.style = PillButton::Style::plain;
    linkLook.symbolAfterText = true;
    auto* privacyLink = new PillButton(QStringLiteral("arrow.up.right"), QStringLiteral("Full privacy details"), linkLook,
                                       details);
    privacyLink->setToolTip(kPrivacyPage);
    connect(privacyLink, &QAbstractButton::clicked, this, [this] {
        const QUrl url(kPrivacyPage);
        // openUrl is a function supplied from outside and may be unset; the link then does nothing
        // when clicked.
        if (url.isValid() && m_services.openUrl)
            m_services.openUrl(url);
    });
    detailLayout->addWidget(privacyLink, 0, Qt::AlignLeft);
    m_details = new DisclosureGroup(QStringLiteral("How context capture & bug reports work"),
                                    QStringLiteral("Hide details"), details, card);
    m_details->setContentsMargins(0, 2, 0, 0);
    layout->addWidget(m_details);

    auto* buttons = new QWidget(card);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 4, 0, 0);
    buttonLayout->setSpacing(8);
    m_openFolder = new PillButton(QStringLiteral("folder"), QStringLiteral("Open history folder"), pillLook(10, 5), buttons);
    m_showLog = new PillButton(QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("Show diagnostic log"),
                               pillLook(10, 5), buttons);
    buttonLayout->addWidget(m_openFolder);
    buttonLayout->addWidget(m_showLog);
    buttonLayout->addStretch(1);
    layout->addWidget(buttons);
    // The service is checked at click time, so without a file manager the button stays visible and
    // a click has no effect. The button opens supportDir, the same folder the bullet above names.
    connect(m_openFolder, &QAbstractButton::clicked, this, [this] {
        if (m_services.fileManager)
            m_services.fileManager->openFolder(m_services.supportDir);
    });
    connect(m_showLog, &QAbstractButton::clicked, this, [this] {
        if (m_services.fileManager)
            m_services.fileManager->revealFile(m_services.logPath);
    });
    return card;
}

// Shortens a path for display only; the result must not be used to open files, as "~" is not
// expanded by Qt. With the home directory /home/me, "/home/me/data/" is first cleaned to
// "/home/me/data" and then shown as "~/data".
QString PrivacyTab::displayPath(const QString& path)
{
    const QString home = QDir::homePath();
    const QString clean = QDir::cleanPath(path);
    if (clean == home)
        return QStringLiteral("~");
    // The slash is part of the comparison so that a sibling folder does not match: with the home
    // directory /home/me, "/home/meg/data" is left whole and does not become "~g/data".
    if (clean.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + clean.mid(home.size());
    return clean;
}

// Adds one switch bound to one boolean field and records it in two lists: m_rows for finding it by
// title, and m_bound for setting it from the store. The row is returned for callers that must
// reach it later.
SettingsToggleRow* PrivacyTab::addSwitch(QVBoxLayout* layout, const QString& title, const QString& description,
                                         bool StoreSettings::*setting)
{
    auto* row = new SettingsToggleRow(title, description, layout->parentWidget());
    layout->addWidget(row);
    m_rows.append(row);
    m_bound.append({row, setting});
    // Captures the member pointer, so this one handler serves whichever field was passed. The
    // settings are copied when the switch is toggled, not when it is built, so changes made to
    // other fields in the meantime are kept.
    connect(row, &SettingsToggleRow::toggledByUser, this, [this, setting](bool on) {
        StoreSettings settings = m_services.store->settings();
        settings.*setting = on;
        m_services.store->setSettings(settings);
        m_services.store->saveSettings();
    });
    return row;
}

// Compares with the accessible name of the row's toggle, so the title must match exactly. Returns
// null when no row has it; with equal titles the first one added wins.
SettingsToggleRow* PrivacyTab::row(const QString& title) const
{
    for (SettingsToggleRow* row : m_rows)
        if (row->toggle()->accessibleName() == title)
            return row;
    return nullptr;
}

void PrivacyTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown only when the check exists and answers no; without a check there is nothing to report.
    // Asking on each show picks up a change in the session since the tab was last open.
    m_contextNote->setVisible(m_services.surroundingTextAvailable && !m_services.surroundingTextAvailable());
    // Offered only where it can work.
    const bool lockHeard = !m_services.screenLockWatched || m_services.screenLockWatched();
    // An unset screenLockWatched counts as yes, so the switch stays usable unless the check says
    // no. Disabling the row does not change the stored setting, which is still shown and applies
    // again where locks can be heard.
    m_lockClear->setEnabled(lockHeard);
    m_lockNote->setVisible(!lockHeard);
}

// Copies the store into the widgets and writes nothing. It runs once at the end of the constructor
// and again on each settingsChanged, whichever setting changed.
void PrivacyTab::showFromStore()
{
    const StoreSettings& settings = m_services.store->settings();
    for (const auto& [row, setting] : std::as_const(m_bound))
        row->setOn(settings.*setting);
    // Inverted, because the switch says "don't save" while the setting says "save".
    m_memoryOnly->setOn(!settings.saveHistoryToDisk);
    // findData gives -1 for a value not in the list, and the box then shows no choice.
    m_retention->setCurrentIndex(m_retention->findData(rawValue(settings.retentionPeriod)));
    // Since this runs for a change to any setting, the comparison spares the rows when the list is
    // the same. At the start both lists may be empty; nothing is rebuilt then, and the hint stays
    // visible as it was made.
    if (settings.customExcludedBundleIDs != m_customRows->entries())
        rebuildCustomRows();
}

// Passes the whole stored list on, and setEntries works out which rows to keep. The hint and the
// rows take turns: the hint shows while the list is empty, the rows as soon as it has one entry.
void PrivacyTab::rebuildCustomRows()
{
    const QStringList& list = m_services.store->settings().customExcludedBundleIDs;
    m_customRows->setEntries(list);
    m_customHint->setVisible(list.isEmpty());
    m_customRows->setVisible(!list.isEmpty());
}

void PrivacyTab::chooseApplication()
{
    std::optional<DesktopEntry> entry;
    if (m_services.chooseApplication)
        entry = m_services.chooseApplication(window());
    // Empty when there is no chooser or it returned no application; the list then stays as it is
    // and no message appears.
    if (!entry)
        return;
    addExcludedApp(entry->windowClass());
}

// Lets ExcludedApps::add decide, stores the list only if the class was really added, and shows the
// message either way. Adding a class that is already listed saves nothing and only tells the user
// so.
void PrivacyTab::addExcludedApp(const QString& windowClass)
{
    if (windowClass.isEmpty())
        return;
    StoreSettings settings = m_services.store->settings();
    // The switch for password managers is passed in because a preset class is refused only while
    // that switch is on. The display name is used for the message alone; the list holds the window
    // class.
    const ExcludedApps::AddResult result =
        ExcludedApps::add(settings.customExcludedBundleIDs, windowClass, settings.excludePasswordManagers,
                          ExcludedApps::displayName(windowClass, m_services.applications));
    if (result.kind == ExcludedApps::AddResult::Kind::added) {
        settings.customExcludedBundleIDs = result.list;
        m_services.store->setSettings(settings);
        m_services.store->saveSettings();
    }
    // A refusal (listed already) carries the warning sign.
    const bool refused = result.kind != ExcludedApps::AddResult::Kind::added;
    // A refusal goes to showProblem if that is set and to showToast otherwise; a success goes to
    // showToast. Either function may be unset, which is why notify is tested before the call.
    const auto& notify = refused && m_services.showProblem ? m_services.showProblem : m_services.showToast;
    if (!result.message.isEmpty() && notify)
        notify(result.message);
}

void PrivacyTab::removeExcludedApp(const QString& windowClass)
{
    StoreSettings settings = m_services.store->settings();
    // Takes out every equal entry, so a list that holds the class twice, as a hand-edited settings
    // file may, loses both with one click.
    settings.customExcludedBundleIDs = ExcludedApps::removed(settings.customExcludedBundleIDs, windowClass);
    m_services.store->setSettings(settings);
    m_services.store->saveSettings();
}

// Stores the setting first and then brings the disk in line with it: turning the switch off writes
// the history out, turning it on has the saved files deleted.
void PrivacyTab::setMemoryOnly(bool memoryOnly)
{
    StoreSettings settings = m_services.store->settings();
    settings.saveHistoryToDisk = !memoryOnly;
    m_services.store->setSettings(settings);
    m_services.store->saveSettings();
    if (!memoryOnly) {
        m_wipeNote->hide();
        // While the switch was on, the history was kept in memory only, so it is written now and
        // does not wait for the next copy.
        m_services.store->saveClipboardHistory();
        return;
    }
    // The folder is emptied off the main thread; a failure comes back as
    // historyWipeFailed.
    m_wipeNote->hide();
    // The old note is hidden before this call, not after it, so a failure reported by this wipe
    // cannot be covered up by that hide.
    m_services.store->wipeClipboardHistoryFromDisk();
}

} // namespace quorvane

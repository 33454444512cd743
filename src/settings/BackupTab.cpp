/*
 * Builds the card with the include switches, the Export and Import rows and the progress row, and
 * keeps it in step with the work. The tab does no backup work itself: button presses go straight
 * to slots of the BackupFlows it owns, and a flipped switch is written into that object's public
 * includes. Changes in the flows, the store and the boards come back through refresh(), which asks
 * the flows again and sets what is enabled, visible and shown. The flows must therefore exist
 * before the connections and the first refresh() are made.
 */
#include "settings/BackupTab.h"

#include "boards/BoardStore.h"
#include "settings/BackupFlows.h"
#include "settings/SettingsControls.h"
#include "store/ClipboardManager.h"
#include "ui/GlassSeparator.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Export, Import and Cancel share this look, so a change here reaches all three. The visible text
// doubles as the accessible name; a caller that wants another name sets it afterwards, as Cancel
// does.
PillButton* smallButton(const QString& symbol, const QString& text, QWidget* parent)
{
    PillButton::Look look;
    look.symbolSize = 11;
    look.font = Theme::font(12, QFont::Medium);
    look.color = &Theme::primaryText;
    look.horizontalPadding = 12;
    look.verticalPadding = 6;
    look.spacing = 6;
    auto* button = new PillButton(symbol, text, look, parent);
    button->setAccessibleName(text);
    return button;
}

// Puts the title column on the left, where its stretch of 1 takes the spare width, and the button
// on the right at its own size. Adding the button to the layout makes the row its parent in place
// of the card it was created with. Its description is also the row's text, so the two can't drift
// apart.
QWidget* actionRow(const QString& title, const QString& description, PillButton* button, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTitleColumn(title, description, row), 1);
    layout->addSpacing(8);
    layout->addWidget(button, 0, Qt::AlignVCenter);
    button->setAccessibleDescription(description);
    button->setToolTip(description);
    return row;
}

} // namespace

// The flows object is a child of the tab and goes with it. The tab also hands itself over as the
// parent for dialogs.
BackupTab::BackupTab(const SettingsServices& services, BackupDialogOverlay* overlay, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    m_flows = new BackupFlows(services, overlay, this, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SettingsCard(14, this);
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();

    layout->addWidget(makeSectionHeader(QStringLiteral("Back Up & Transfer"), card));
    layout->addWidget(makeDescription(
        QStringLiteral("Save your Quorvane \u2014 clipboard history, pins, boards, and snippets \u2014 to a single file "
                       "you can password-protect. Import it on a new computer or after a fresh install. Images are "
                       "included in the file; file items stay linked to their original location."),
        card));
    layout->addWidget(makeSubsectionHeader(QStringLiteral("Include"), card));
    m_history = new SettingsToggleRow(QStringLiteral("History & pins"),
                                      QStringLiteral("Your clipboard items (with images and labels) and pinned items."),
                                      card);
    m_boards = new SettingsToggleRow(QStringLiteral("Boards"),
                                     QStringLiteral("All boards, including their images and files."), card);
    m_snippets = new SettingsToggleRow(QStringLiteral("Snippets"), QStringLiteral("Your saved text templates."), card);
    for (SettingsToggleRow* row : {m_history, m_boards, m_snippets}) {
        // Switched on before the handlers below are connected, so this doesn't write to the flows'
        // includes. The defaults of BackupChoices have to be on as well, or the switches and the
        // export would disagree until the user flips one.
        row->setOn(true);
        layout->addWidget(row);
    }
    connect(m_history, &SettingsToggleRow::toggledByUser, this, [this](bool on) {
        // Stored before refresh(), which asks the flows anew whether there is anything to export.
        m_flows->includes.history = on;
        refresh();
    });
    connect(m_boards, &SettingsToggleRow::toggledByUser, this, [this](bool on) {
        m_flows->includes.boards = on;
        refresh();
    });
    connect(m_snippets, &SettingsToggleRow::toggledByUser, this, [this](bool on) {
        m_flows->includes.snippets = on;
        refresh();
    });

    layout->addWidget(new GlassSeparator(card));
    m_export = smallButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("Export\u2026"), card);
    layout->addWidget(actionRow(QStringLiteral("Export Backup"),
                                QStringLiteral("Creates an encrypted .qvhistory backup file with the selected content."),
                                m_export, card));
    m_hint = new ThemedLabel(QStringLiteral("Select at least one thing to include above."), Theme::font(11),
                             &Theme::metadataText, card);
    layout->addWidget(m_hint);
    layout->addWidget(new GlassSeparator(card));
    m_import = smallButton(QStringLiteral("arrow.down.doc"), QStringLiteral("Import\u2026"), card);
    layout->addWidget(actionRow(QStringLiteral("Import Backup"),
                                QStringLiteral("You choose what to bring in. Merges into what you have \u2014 nothing "
                                               "is overwritten."),
                                m_import, card));
    m_progress = new ThemedLabel(QString(), Theme::font(11), &Theme::subtleText, card);
    m_progress->setAccessibleName(QStringLiteral("Backup progress"));
    // A backup's key or a large file can take a while: the wait can be given up.
    m_cancel = smallButton(QStringLiteral("xmark"), QStringLiteral("Cancel"), card);
    // Replaces the plain "Cancel" that smallButton() set, since a screen reader gives the name
    // without the progress text beside it.
    m_cancel->setAccessibleName(QStringLiteral("Cancel Backup Work"));
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancel, 0, Qt::AlignVCenter);
    layout->addLayout(progressRow);
    connect(m_cancel, &QAbstractButton::clicked, m_flows, &BackupFlows::cancel);

    connect(m_export, &QAbstractButton::clicked, m_flows, &BackupFlows::startExport);
    connect(m_import, &QAbstractButton::clicked, m_flows, &BackupFlows::importHistoryFlow);
    // Both signals carry a value that refresh() doesn't take; Qt drops it, and refresh() reads the
    // state from the flows instead. That state must be up to date before the signal goes out.
    connect(m_flows, &BackupFlows::busyChanged, this, &BackupTab::refresh);
    connect(m_flows, &BackupFlows::progressChanged, this, &BackupTab::refresh);
    // The store and the boards may each be absent; the tab then simply doesn't follow them. Where
    // they exist, their changes can alter whether there is anything to export.
    if (ClipboardManager* store = m_services.store) {
        connect(store, &ClipboardManager::itemsChanged, this, &BackupTab::refresh);
        connect(store, &ClipboardManager::quickPinsChanged, this, &BackupTab::refresh);
        connect(store, &ClipboardManager::pinnedItemsChanged, this, &BackupTab::refresh);
    }
    if (BoardStore* boards = m_services.boards)
        connect(boards, &BoardStore::boardsChanged, this, &BackupTab::refresh);
    // Without this first call the hint, the empty progress label and Cancel would show together
    // until some signal arrived.
    refresh();
}

// Works the whole state out afresh and keeps nothing from the last call, so signals may arrive in
// any order or more than once.
void BackupTab::refresh()
{
    const bool busy = m_flows->isArchiveBusy();
    const bool anything = m_flows->hasAnythingToExport();
    // Export needs something to write, while Import depends only on no other work running.
    m_export->setEnabled(!busy && anything);
    m_import->setEnabled(!busy);
    // Hidden during work even when nothing is selected, so the hint and the progress row are never
    // up together.
    m_hint->setVisible(!anything && !busy);
    m_progress->setVisible(busy);
    m_cancel->setVisible(busy);
    // Progress comes in thousandths and the division drops the remainder: 457 shows as 45%, and
    // 999 still as 99%, so 100% appears at 1000. The last % in the pattern has no digit after it
    // and stays a plain percent sign. When idle the old text is left in the hidden label.
    if (busy)
        m_progress->setText(QStringLiteral("%1 %2%").arg(m_flows->busyText()).arg(m_flows->progress() / 10));
}

} // namespace quorvane

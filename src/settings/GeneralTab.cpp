/*
 * Shows login start, theme and input access on one card, and carries the user's changes to the
 * first two back to where they are kept. Each has its own source: the login item is read again
 * after an attempt to change it, the theme follows the store's settingsChanged, and input access
 * is polled by a timer that runs between showEvent and hideEvent. Updates, reminders and notes are
 * rows with an explanation and no control. The login item, store and session may each be null, so
 * each use checks first.
 */
#include "settings/GeneralTab.h"

#include "settings/AppearanceSetting.h"

#include "platform/LoginItem.h"
#include "platform/PlatformFeatures.h"
#include "platform/SessionInfo.h"
#include "settings/SettingsControls.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "ui/AccessibleAlert.h"
#include "ui/GlassSeparator.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvane {

namespace {

const QString kInputGrantedText = QStringLiteral("Required for Quorvane to detect Ctrl+V and show the clipboard picker.");

// A position in this list is also the segment's index in the theme picker, so the order must match
// the labels System, Light, Dark given in the constructor. Choosing index 1 stores light, and a
// stored dark selects index 2.
const QList<AppearanceMode> kModes{AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark};

// A row that names a feature and says why it is not here.
QWidget* unavailableRow(const QString& title, const QString& explanation, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTitleColumn(title, explanation, row), 1);
    // The row has no control to carry a name, so the row itself holds the title and the reason for
    // screen readers.
    row->setAccessibleName(title);
    row->setAccessibleDescription(explanation);
    return row;
}

} // namespace

GeneralTab::GeneralTab(const SettingsServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_launchAtLogin(new SettingsToggleRow(QStringLiteral("Launch at login"),
                                            QStringLiteral("Start Quorvane automatically when you log in.")))
    , m_launchError(new ThemedLabel(QString(), Theme::font(11), &Theme::danger))
    , m_appearance(new SegmentedControl({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")}))
    , m_inputSymbol(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), 14, &Theme::success))
    , m_inputDescription(nullptr)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SettingsCard(8, this);
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();

    layout->addWidget(m_launchAtLogin);
    // Hidden until a change of the login item fails; setLaunchAtLogin shows it and hides it again
    // after the next success.
    m_launchError->hide();
    AccessibleAlert::attach(m_launchError);
    layout->addWidget(m_launchError);
    connect(m_launchAtLogin, &SettingsToggleRow::toggledByUser, this, &GeneralTab::setLaunchAtLogin);
    layout->addWidget(new GlassSeparator);

    layout->addWidget(unavailableRow(QStringLiteral("Check for updates automatically"),
                                     PlatformFeatures::softwareUpdateExplanation(), card));
    layout->addWidget(new GlassSeparator);

    auto* themeRow = new QWidget(card);
    auto* themeLayout = new QHBoxLayout(themeRow);
    themeLayout->setContentsMargins(0, 0, 0, 0);
    themeLayout->addWidget(makeTitleColumn(QStringLiteral("Theme"), QStringLiteral("Choose your preferred appearance."),
                                           themeRow),
                           1);
    m_appearance->setFixedWidth(200);
    m_appearance->setAccessibleName(QStringLiteral("Theme"));
    themeLayout->addWidget(m_appearance);
    layout->addWidget(themeRow);
    connect(m_appearance, &SegmentedControl::chosenByUser, this, &GeneralTab::chooseAppearance);
    layout->addWidget(new GlassSeparator);

    auto* inputRow = new QWidget(card);
    auto* inputLayout = new QVBoxLayout(inputRow);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->setSpacing(4);
    auto* inputTitle = new QWidget(inputRow);
    auto* inputTitleLayout = new QHBoxLayout(inputTitle);
    inputTitleLayout->setContentsMargins(0, 0, 0, 0);
    inputTitleLayout->setSpacing(8);
    inputTitleLayout->addWidget(
        new ThemedLabel(QStringLiteral("Input control"), Theme::Typography::settingsLabel(), &Theme::primaryText));
    inputTitleLayout->addWidget(m_inputSymbol);
    inputTitleLayout->addStretch(1);
    inputLayout->addWidget(inputTitle);
    m_inputDescription = new ThemedLabel(kInputGrantedText, Theme::font(11), &Theme::subtleText, inputRow);
    inputLayout->addWidget(m_inputDescription);
    layout->addWidget(inputRow);
    layout->addWidget(new GlassSeparator);

    layout->addWidget(unavailableRow(QStringLiteral("Reminders"), PlatformFeatures::remindersExplanation(), card));
    layout->addWidget(new GlassSeparator);
    layout->addWidget(unavailableRow(QStringLiteral("Notes"), PlatformFeatures::notesExplanation(), card));

    // Only the interval is set here. The timer starts in showEvent, so a tab that was built but
    // not opened does no polling.
    m_inputPoll.setInterval(m_services.inputCheckIntervalMs);
    connect(&m_inputPoll, &QTimer::timeout, this, &GeneralTab::refreshInputControl);

    // Without a store the picker gets no stored mode, and chooseAppearance returns without doing
    // anything.
    if (m_services.store) {
        m_appearance->setCurrentIndex(int(kModes.indexOf(m_services.store->settings().appearanceMode)));
        // Keeps the picker right when the mode changes by another route than this tab.
        connect(m_services.store, &ClipboardManager::settingsChanged, this, [this] {
            m_appearance->setCurrentIndex(int(kModes.indexOf(m_services.store->settings().appearanceMode)));
        });
    }
    showLaunchAtLogin();
    refreshInputControl();
}

void GeneralTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Both states can change outside the program while the tab is hidden, so they are read at
    // once; the timer alone would leave old values on screen for the first interval.
    showLaunchAtLogin();
    refreshInputControl();
    // Only while the tab is on screen.
    m_inputPoll.start();
}

void GeneralTab::hideEvent(QHideEvent* event)
{
    m_inputPoll.stop();
    QWidget::hideEvent(event);
}

void GeneralTab::showLaunchAtLogin()
{
    // A missing login item reads as off.
    m_launchAtLogin->setOn(m_services.loginItem && m_services.loginItem->isRegistered());
}

// Tries the change, then sets the switch from the login item's real state and not from `on`. If
// registering fails, the switch the user just turned on falls back to off and the reason appears
// below it.
void GeneralTab::setLaunchAtLogin(bool on)
{
    QString error;
    // Stays false when there is no login item, so that case takes the same failure path below as a
    // failed call.
    bool ok = false;
    if (!m_services.loginItem)
        error = QStringLiteral("Starting at login is not available.");
    else if (on)
        ok = m_services.loginItem->registerProgram(m_services.programPath, &error);
    else
        ok = m_services.loginItem->unregister(&error);
    // The switch shows what is on disk now, whatever was asked.
    showLaunchAtLogin();
    if (ok) {
        m_launchError->hide();
        return;
    }
    DiagnosticLogger::shared().logError(QStringLiteral("Launch at login"), error);
    // The wording depends on what was asked, not on the switch, which has already been reset.
    // Turning it on without a login item reads "Couldn't turn on launch at login: Starting at
    // login is not available."
    m_launchError->setText((on ? QStringLiteral("Couldn't turn on launch at login: ")
                               : QStringLiteral("Couldn't turn off launch at login: "))
                           + error);
    AccessibleAlert::show(m_launchError);
}

void GeneralTab::chooseAppearance(int index)
{
    // The index is checked before it is used on kModes, so only 0 to 2 get through.
    if (!m_services.store || index < 0 || index >= kModes.size())
        return;
    // setSettings takes a whole StoreSettings, so the change is made on a copy of the current one;
    // starting from a fresh object would reset the other fields.
    StoreSettings settings = m_services.store->settings();
    settings.appearanceMode = kModes[index];
    m_services.store->setSettings(settings);
    m_services.store->saveSettings();
    // The mode is read back from the store, so the theme applied is the one the store now holds.
    Theme::apply(appearanceFor(m_services.store->settings().appearanceMode));
}

void GeneralTab::refreshInputControl()
{
    // A missing session counts as not granted.
    m_inputGranted = m_services.session && m_services.session->isInputControlGranted();
    m_inputSymbol->setSymbol(m_inputGranted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"),
                             m_inputGranted ? &Theme::success : &Theme::danger);
    // The session's explanation replaces the usual text only when access is missing and there is a
    // session to give one.
    const QString text = m_inputGranted || !m_services.session ? kInputGrantedText : m_services.session->explanation();
    // This runs on each timer tick, and the text is seldom different, so the label is touched only
    // on a real change.
    if (m_inputDescription->text() != text)
        m_inputDescription->setText(text);
    m_inputSymbol->setAccessibleName(m_inputGranted ? QStringLiteral("Input control works")
                                                    : QStringLiteral("Input control not available"));
    // Copies the name set just above, so it must come after it.
    m_inputSymbol->setToolTip(m_inputSymbol->accessibleName());
}

} // namespace quorvane

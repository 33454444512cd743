/*
 * Builds the settings window: pages in scroll areas on a stack, next to a sidebar that picks
 * between them. The constructor makes the pages, leaving out the AI, boards and backup ones when
 * the services do not offer them, and addPage() files each under its tab in two hashes. The tab
 * list, the sidebar and the stack are then filled from what those hashes hold. Switching goes
 * through selectTab(), and a backup dialog blocks the sidebar and the pages while it is up.
 */
#include "settings/SettingsWindow.h"

#include "settings/AboutTab.h"
#include "settings/AiTab.h"
#include "settings/BackupDialogOverlay.h"
#include "settings/BackupTab.h"
#include "settings/BoardsSettingsTab.h"
#include "settings/ClipboardTab.h"
#include "settings/GeneralTab.h"
#include "settings/PrivacyTab.h"
#include "settings/SettingsSidebar.h"
#include "settings/ShortcutsTab.h"
#include "settings/SnippetsTab.h"
#include "ui/Theme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace quorvane {

namespace {

// The hairline between the sidebar and the page.
class SidebarRule : public QWidget {
public:
    explicit SidebarRule(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a logical pixel inside a widget one pixel wide: at a display scale of 2 that is one
        // device pixel, at scale 1 antialiasing blends it to about half strength.
        painter.fillRect(QRectF(0, 0, 0.5, height()), Theme::glassSeparator());
    }
};

} // namespace

SettingsWindow::SettingsWindow(const SettingsServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , m_services(services)
{
    setObjectName(QStringLiteral("QuorvaneSettings"));
    setWindowTitle(QStringLiteral("Quorvane Settings"));
    setAccessibleName(QStringLiteral("Quorvane Settings"));
    resize(initialSize);
    setMinimumSize(minimumSize);

    // The pages are made without a parent. addPage() puts each into a scroll area, which owns it
    // from then on, and the stack later takes over the scroll areas.
    m_general = new GeneralTab(services);
    m_clipboard = new ClipboardTab(services);
    m_privacy = new PrivacyTab(services);
    m_snippets = new SnippetsTab(services);
    m_shortcuts = new ShortcutsTab;
    m_about = new AboutTab(services);
    addPage(SettingsTab::general, m_general);
    addPage(SettingsTab::clipboard, m_clipboard);
    addPage(SettingsTab::privacy, m_privacy);
    // When a page is not offered its pointer stays null, so aiTab(), boardsTab() and backupTab()
    // can return null.
    if (AiTab::isOffered(services)) {
        m_ai = new AiTab(services);
        addPage(SettingsTab::ai, m_ai);
    }
    addPage(SettingsTab::snippets, m_snippets);
    if (BoardsSettingsTab::isOffered(services)) {
        m_boards = new BoardsSettingsTab(services);
        addPage(SettingsTab::boards, m_boards);
    }
    if (BackupTab::isOffered(services)) {
        // Made before the tab, which is handed it. It is a child of the window and in no layout,
        // so it can lie over sidebar and page alike.
        m_backupOverlay = new BackupDialogOverlay(this);
        m_backup = new BackupTab(services, m_backupOverlay);
        addPage(SettingsTab::backup, m_backup);
    }
    addPage(SettingsTab::shortcuts, m_shortcuts);
    addPage(SettingsTab::about, m_about);

    // In sidebar order, whatever order the pages were made in.
    QList<SettingsTab> ordered;
    // Walks the fixed order and keeps the tabs that have a page: without an AI page the list runs
    // general, clipboard, privacy, snippets and on.
    for (SettingsTab tab : allSettingsTabs())
        if (m_pages.contains(tab))
            ordered.append(tab);
    m_tabs = ordered;

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sidebar = new SettingsSidebar(m_tabs, this);
    layout->addWidget(m_sidebar);
    layout->addWidget(new SidebarRule(this));
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    for (SettingsTab tab : m_tabs)
        m_stack->addWidget(m_scrollAreas.value(tab));

    connect(m_sidebar, &SettingsSidebar::tabChosen, this, [this](SettingsTab tab) { selectTab(tab); });
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this] {
        styleScrollBars();
        update();
    });
    styleScrollBars();
    // Needs the sidebar and the stack, so it comes after both. tabSelected goes out here too,
    // before anyone outside can have connected to it.
    selectTab(SettingsTab::general);

    if (m_backupOverlay) {
        // The window's content stays in sight but takes no input while a
        // backup dialog is up.
        connect(m_backupOverlay, &BackupDialogOverlay::shownChanged, this, [this](bool shown) {
            m_sidebar->setEnabled(!shown);
            m_stack->setEnabled(!shown);
        });
        // Later siblings lie above earlier ones, and the overlay was made before the sidebar and
        // the stack, so it has to be lifted over them.
        m_backupOverlay->raise();
    }
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::addPage(SettingsTab tab, QWidget* page)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsPage-") + rawValue(tab));
    // The page takes Tab focus so the arrow keys scroll it; a screen reader
    // then names the page it is on.
    scroll->setAccessibleName(QStringLiteral("%1 settings").arg(sidebarLabel(tab)));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(20, 20, 20, 20);
    holderLayout->addWidget(page);
    // Takes up the spare height, so a short page keeps to the top instead of being spread over the
    // viewport.
    holderLayout->addStretch(1);
    // Has to come before the fill is turned off below, because setWidget() turns
    // autoFillBackground on for the widget it is given.
    scroll->setWidget(holder);
    // The scroll area paints what it holds in the palette's window colour;
    // the window's own background shows through instead.
    holder->setAutoFillBackground(false);
    m_scrollAreas.insert(tab, scroll);
    m_pages.insert(tab, page);
}

// The colours are written into the style sheet as #rrggbb text, so this has to run again whenever
// the appearance changes.
void SettingsWindow::styleScrollBars()
{
    // A slim bar in the separator colour instead of the style's bevelled one.
    const QString style = QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
        "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 30px; }"
        "QScrollBar::handle:vertical:hover { background: %2; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
        .arg(Theme::glassSeparator().name(), Theme::metadataText().name());
    for (QScrollArea* scroll : std::as_const(m_scrollAreas))
        scroll->verticalScrollBar()->setStyleSheet(style);
}

QWidget* SettingsWindow::page(SettingsTab tab) const { return m_pages.value(tab); }

bool SettingsWindow::selectTab(SettingsTab tab)
{
    // A tab without a page gives null here, and the call ends before the selection, the sidebar or
    // the stack is touched.
    QScrollArea* scroll = m_scrollAreas.value(tab);
    if (!scroll)
        return false;
    // There is no check for the tab already shown: choosing it again emits tabSelected again.
    m_selected = tab;
    m_sidebar->setSelected(tab);
    m_stack->setCurrentWidget(scroll);
    Q_EMIT tabSelected(tab);
    return true;
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    // The session length may have changed elsewhere since the window last showed.
    m_clipboard->showStoredSessionLength();
    QWidget::showEvent(event);
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    if (m_backupOverlay)
        m_backupOverlay->dismiss();
    QWidget::closeEvent(event);
}

// A hide by the window system, such as minimising, is spontaneous and leaves the dialog up.
// Closing ends in a hide too, so one close can call dismiss() twice.
void SettingsWindow::hideEvent(QHideEvent* event)
{
    // Closed by the window manager or hidden by the program: the same.
    if (m_backupOverlay && !event->spontaneous())
        m_backupOverlay->dismiss();
    QWidget::hideEvent(event);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out and does not count as a modifier; Shift+Escape and the like go
    // on to the base class.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::windowBackground());
}

} // namespace quorvane

#pragma once

// The program put together on a profile written to disk (see HeavyProfile),
// on fake ports, and every action a user takes on the picker, the Boards
// tab and Settings, each as a step with the condition that tells it is
// done. A test runs the steps to show what they cost the GUI thread does
// not grow with the profile; a benchmark runs them to time the longest
// stall of each.
#include "ComposedApp.h"
#include "FakeSessionInfo.h"
#include "HeavyProfile.h"
#include "TestEnvironment.h"
#include "app/AppDelegate.h"
#include "app/KeyboardMonitor.h"
#include "app/SettingsOpener.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardRowView.h"
#include "boards/ui/BoardsTabView.h"
#include "picker/PickerLists.h"
#include "picker/PickerView.h"
#include "picker/PickerViewModel.h"
#include "picker/PickerWindow.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakeGlobalKeyboard.h"
#include "platform/fake/FakePasteboard.h"
#include "settings/PrivacyTab.h"
#include "settings/SettingsWindow.h"
#include "settings/SnippetsTab.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace quorvane::test {

class ProgramOnProfile {
public:
    // A profile of `size` written into a folder of its own.
    explicit ProgramOnProfile(const HeavyProfile::Size& size) : m_size(size)
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.filePath(QStringLiteral("log")));
        UserDefaults defaults(settingsPath());
        HeavyProfile::write(size, supportDir(), defaults);
    }
    ~ProgramOnProfile()
    {
        quit();
        // The program leaves these to the end of the process; a test ends
        // them before the next program.
        releaseProcessSingletons();
        m_defaults.reset();
    }

    const HeavyProfile::Size& size() const { return m_size; }
    QString supportDir() const { return m_dir.path() + QStringLiteral("/support"); }
    QString settingsPath() const { return m_dir.path() + QStringLiteral("/config/settings.json"); }

    // As the program starts: its settings read, the object graph made.
    void start()
    {
        m_defaults = std::make_unique<UserDefaults>(settingsPath());
        AppDelegate::Services s = quietServices(m_dir.path());
        s.pasteboard = &pasteboard;
        s.frontApplication = &front;
        s.keyboard = &keyboard;
        s.pasteLineOnItsOwnThread = false; // the in-memory keyboard is made for one thread
        s.defaults = m_defaults.get();
        s.session = &m_session;
        s.loginItem = &m_loginItem;
        m_app = ComposedApp(s);
        m_app->applicationDidFinishLaunching();
    }
    // Started, with the history read and the boards in.
    bool started() const
    {
        return m_app && store() && !store()->isHistoryLoading() && BoardStore::exists()
            && BoardStore::shared().isLoaded();
    }
    // As the program ends on Quit: copies under way stop, what waits to be
    // written is written, and what the program put together goes.
    void quit()
    {
        if (!m_app)
            return;
        m_app->abandonBoardCopies();
        m_app->completePendingWrites();
        m_app.reset();
    }

    AppDelegate* app() const { return m_app.get(); }
    ClipboardManager* store() const { return m_app->clipboardManager(); }
    PickerWindow* picker() const { return m_app->pickerWindow(); }
    PickerViewModel* model() const { return picker()->viewModel(); }
    SettingsWindow* settings() const
    {
        return m_app->settingsOpener() ? m_app->settingsOpener()->window() : nullptr;
    }
    bool pickerShown() const { return picker() && picker()->window()->isVisible(); }

    // The history item whose text starts as `head` does, among the big
    // ones: only their first characters are read.
    std::optional<ClipboardItem> bigItemStartingWith(const QString& head) const
    {
        for (const ClipboardItem& item : store()->items())
            if (item.content.size() == m_size.bigText && item.content.left(head.size()).toString() == head)
                return item;
        return std::nullopt;
    }
    std::optional<PinnedSnippet> snippetTitled(const QString& title) const
    {
        for (const PinnedSnippet& snippet : store()->pinnedItems())
            if (snippet.title == title)
                return snippet;
        return std::nullopt;
    }
    // A button of a window of ours, by the name a screen reader reads.
    static QAbstractButton* button(QWidget* within, const QString& name)
    {
        if (!within)
            return nullptr;
        for (QAbstractButton* button : within->findChildren<QAbstractButton*>())
            if (button->isVisible() && (button->accessibleName() == name || button->toolTip() == name))
                return button;
        return nullptr;
    }

    FakePasteboard pasteboard;
    FakeFrontApplication front;
    FakeGlobalKeyboard keyboard;

private:
    const HeavyProfile::Size m_size;
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    FakeSessionInfo m_session;
    LoginItem m_loginItem{m_dir.path() + QStringLiteral("/autostart")};
    ComposedApp m_app;
};

// One thing a user does, and how to tell it is done.
struct ProfileAction {
    const char* name;
    std::function<void(ProgramOnProfile&)> perform;
    std::function<bool(ProgramOnProfile&)> done;
};

// Every action, in an order a user might take them, each starting where
// the one before left the program.
inline QList<ProfileAction> profileActions()
{
    using P = ProgramOnProfile;
    static const QString logHead = HeavyProfile::logLines(40);
    static const QString proseHead = HeavyProfile::prose(40);
    return {
        {"start", [](P& p) { p.start(); }, [](P& p) { return p.started(); }},
        {"copy",
         [](P& p) {
             PasteboardContents copied;
             copied.types = {QStringLiteral("text/plain")};
             copied.text = QStringLiteral("a fresh copy");
             p.pasteboard.simulateCopy(copied);
         },
         [](P& p) { return !p.store()->items().isEmpty() && p.store()->items().first().content.toString() == QStringLiteral("a fresh copy"); }},
        {"open the picker",
         [](P& p) { p.keyboard.press(Qt::CTRL | Qt::Key_V); },
         [](P& p) {
             if (!p.pickerShown())
                 return false;
             p.keyboard.release(Qt::CTRL | Qt::Key_V);
             return true;
         }},
        {"search",
         [](P& p) { QTest::keyClicks(p.picker()->view()->searchField(), HeavyProfile::searchedWord()); },
         [](P& p) { return !p.model()->lists().searchedSnippets.isEmpty(); }},
        {"clear the search",
         [](P& p) { p.model()->setSearchText(QString()); },
         [](P& p) { return p.model()->lists().searchedSnippets.isEmpty(); }},
        {"pin a big text",
         [](P& p) { p.model()->togglePin(*p.bigItemStartingWith(logHead)); },
         [](P& p) { return p.store()->quickPins().size() == 3; }},
        {"unpin it",
         [](P& p) { p.model()->togglePin(*p.bigItemStartingWith(logHead)); },
         [](P& p) { return p.store()->quickPins().size() == 2; }},
        {"save a big text as a snippet",
         [](P& p) { p.model()->saveNewSnippet(QStringLiteral("Orchard"), p.bigItemStartingWith(proseHead)->content.toString(), std::nullopt); },
         [](P& p) { return p.snippetTitled(QStringLiteral("Orchard")).has_value(); }},
        {"switch to the snippets tab",
         [](P& p) { p.model()->chooseTab(PickerTab::snippets); },
         [](P&) { return waitPastPostedEvents(); }},
        {"paste a snippet (its use counted)",
         [](P& p) { p.store()->recordSnippetUse(p.snippetTitled(QStringLiteral("Snippet 2"))->id); },
         [](P& p) { return p.snippetTitled(QStringLiteral("Snippet 2"))->useCount == 1; }},
        {"delete a snippet in the picker",
         [](P& p) { p.model()->removeSnippet(p.snippetTitled(QStringLiteral("Snippet 3"))->id); },
         [](P& p) { return !p.snippetTitled(QStringLiteral("Snippet 3")); }},
        {"switch to the boards tab",
         [](P& p) { p.model()->chooseTab(PickerTab::boards); },
         [](P&) { return waitPastPostedEvents(); }},
        {"show a big board's items",
         [](P& p) {
             if (QAbstractButton* show = P::button(p.picker()->window(), QStringLiteral("Show items")))
                 show->click();
         },
         [](P& p) { return P::button(p.picker()->window(), QStringLiteral("Hide items")) != nullptr; }},
        {"switch to the clipboard tab",
         [](P& p) { p.model()->chooseTab(PickerTab::clipboard); },
         [](P&) { return waitPastPostedEvents(); }},
        {"close the picker",
         [](P& p) { p.app()->hidePicker(); },
         [](P& p) { return !p.pickerShown(); }},
        {"open Settings on the snippets",
         [](P& p) {
             p.app()->openSettings();
             p.settings()->selectTab(SettingsTab::snippets);
         },
         [](P& p) { return p.settings()->isVisible() && p.settings()->snippetsTab()->isVisible(); }},
        {"edit a snippet in Settings",
         [](P& p) {
             SnippetsTab* tab = p.settings()->snippetsTab();
             tab->editSnippet(p.snippetTitled(QStringLiteral("Snippet 4"))->id);
             if (auto* content = tab->findChild<QPlainTextEdit*>())
                 content->setPlainText(QStringLiteral("changed words"));
             if (QAbstractButton* save = P::button(tab, QStringLiteral("Save snippet")))
                 save->click();
         },
         [](P& p) { return p.snippetTitled(QStringLiteral("Snippet 4"))->content == QStringLiteral("changed words"); }},
        {"delete a snippet in Settings",
         [](P& p) { p.settings()->snippetsTab()->deleteSnippet(p.snippetTitled(QStringLiteral("Snippet 5"))->id); },
         [](P& p) { return !p.snippetTitled(QStringLiteral("Snippet 5")); }},
        {"switch Settings to Privacy",
         [](P& p) { p.settings()->selectTab(SettingsTab::privacy); },
         [](P& p) { return p.settings()->privacyTab()->isVisible(); }},
        {"add an exclusion",
         [](P& p) { p.settings()->privacyTab()->addExcludedApp(QStringLiteral("org.example.Added")); },
         [](P& p) { return p.store()->settings().customExcludedBundleIDs.contains(QStringLiteral("org.example.Added")); }},
        {"remove an exclusion",
         [](P& p) { p.settings()->privacyTab()->removeExcludedApp(QStringLiteral("org.example.Added")); },
         [](P& p) { return !p.store()->settings().customExcludedBundleIDs.contains(QStringLiteral("org.example.Added")); }},
        {"quit", [](P& p) { p.quit(); }, [](P& p) { return !p.app(); }},
    };
}

} // namespace quorvane::test

// The picker itself, the windows that open over it from its rows (the
// preview, the colour panel, the item menu, the share menu, the snippet
// editor) and those that take its place (the settings, the report form),
// each closed in every way it closes, with the settings window open
// behind or not:
// the keyboard goes back to the picker when the picker stays, to the
// xterm the user works in when it went, and the xterm gets no key of ours.
#include "picker/PickerDialogOverlay.h"
#include "picker/PickerViewModel.h"
#include "picker/SymbolButton.h"
#include "picker/rows/PickerRowButtons.h"
#include "report/BugReportWindow.h"

#include <QLineEdit>

// Last: it brings Xlib's macros.
#include "KeyboardHandOver.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// How a window is closed, and where the keyboard belongs after it.
struct Closing {
    const char* how;
    std::function<void()> close;
    QString expected;
};

// A window of the table: how it is opened, when it is open, when it is
// gone, and the ways it closes.
struct ToolWindow {
    const char* name;
    std::function<void()> open;
    std::function<bool()> isOpen;
    std::function<bool()> isGone;
    QList<Closing> closings;
};

class KeyboardHandOverPickerTools : public KeyboardHandOverTest {
protected:
    ColorPickerPanel& colours() const { return app->itemTools()->colorPicker(); }
    const ClipboardItem& text() const { return app->clipboardManager()->items().first(); }

    bool previewHasKeyboard() const
    {
        return preview().isShowing() && preview().window()->isActiveWindow() && hasKeyboard(preview().window());
    }
    bool snippetEditorOpen() const
    {
        return picker()->viewModel() && picker()->viewModel()->dialogs().anyEditorOpen();
    }
    QWidget* snippetEditor() const { return picker()->view()->coveringDialog(); }

    // The item menu of the text row; the share menu is opened from it.
    bool itemMenuOpen() const { return menuEntry(openMenu(), QStringLiteral("Share\u2026")) != nullptr; }
    bool shareMenuOpen() const { return menuEntry(openMenu(), QStringLiteral("Email\u2026")) != nullptr; }

    QList<ToolWindow> table()
    {
        const auto key = [](const char* name) { return [name] { pressKey(QString::fromLatin1(name)); }; };
        const auto clickPicker = [this] { clickAt(quietPlaceOnPicker()); };
        const QString onPicker = QStringLiteral("picker");
        const QString inXterm = QStringLiteral("xterm");
        return {
            // The picker itself, however it goes: the keyboard, and with it
            // the user's own Ctrl+V and Escape, is the xterm's again.
            {"the picker",
             [] {},
             [this] { return pickerShows() && hasKeyboard(pickerWindow()); },
             [this] { return !pickerShows() && !pickerWindow()->isVisible(); },
             {{"Escape", key("Escape"), inXterm},
              {"a click on the xterm", [this] { clickAt(xtermPoint()); }, inXterm},
              {"Alt+F4", key("alt+F4"), inXterm},
              {"the window manager's close", [this] { windowManagersClose(pickerWindow()); }, inXterm},
              {"Alt+Tab to the xterm", key("alt+Tab"), inXterm}}},
            {"the preview",
             [this] { pressRowButton(image, RowButton::preview); },
             [this] { return previewHasKeyboard(); },
             [this] { return !preview().isShowing() && !preview().window()->isVisible(); },
             {{"Space", key("space"), onPicker},
              {"Escape", key("Escape"), onPicker},
              {"its close button", [this] { clickTitleBarClose(preview().window()); }, onPicker}}},
            {"the colour panel",
             [this] { pressRowButton(image, RowButton::pickColor); },
             [this] { return colours().panel() && colours().panel()->isActiveWindow() && hasKeyboard(colours().panel()); },
             [this] { return !colours().isPanelVisible(); },
             {{"a pick", [this] { click(colours().panel()); }, onPicker},
              {"Escape", key("Escape"), onPicker},
              {"its close button", [this] { clickTitleBarClose(colours().panel()); }, onPicker}}},
            {"the item menu",
             [this] { clickAt(rowCentre(text()), 3); },
             [this] { return itemMenuOpen() && hasKeyboard(pickerWindow()); },
             [] { return !openMenu(); },
             {{"Escape", key("Escape"), onPicker},
              {"a click on the picker", clickPicker, onPicker}}},
            {"the share menu",
             [this] {
                 clickAt(rowCentre(text()), 3);
                 waitUntil([this] { return itemMenuOpen(); });
                 clickMenuEntry(openMenu(), QStringLiteral("Share\u2026"));
             },
             [this] { return shareMenuOpen(); },
             [] { return !openMenu(); },
             {{"Escape", key("Escape"), onPicker},
              {"a click on the picker", clickPicker, onPicker},
              {"its entry", [] { clickMenuEntry(openMenu(), QStringLiteral("Email\u2026")); }, onPicker}}},
            {"the snippet editor",
             [this] { pressRowButton(text(), RowButton::saveSnippet); },
             [this] { return snippetEditorOpen() && hasKeyboard(pickerWindow()); },
             [this] { return !snippetEditorOpen(); },
             {{"Escape", key("Escape"), onPicker},
              {"its Cancel button", [this] { click(findNamed(snippetEditor(), QStringLiteral("Cancel"))); }, onPicker},
              {"its Save button", [this] {
                   // A snippet needs a name before it saves.
                   click(findNamed(snippetEditor(), QStringLiteral("Snippet name")));
                   xdotool({QStringLiteral("type"), QStringLiteral("Kept")});
                   waitUntil([this] { return findNamed<QLineEdit>(snippetEditor(), QStringLiteral("Snippet name"))->text() == QStringLiteral("Kept"); });
                   click(findNamed(snippetEditor(), QStringLiteral("Save Snippet")));
               }, onPicker},
              {"a click beside its card", [this] {
                   waitForWindowManager();
                   waitPastPostedEvents();
                   QWidget* editor = snippetEditor();
                   clickAt(editor->mapToGlobal(QPoint(6, editor->height() - 6)));
               }, onPicker}}},
            // These two take the picker's place: closed, they leave the
            // keyboard to the program the picker was opened over.
            {"the settings from the picker",
             [this] { click(picker()->view()->header()->settingsButton()); },
             [this] { return settingsWindow() && hasKeyboard(settingsWindow()) && !pickerShows(); },
             [this] { return !settingsWindow()->isVisible(); },
             {{"Escape", key("Escape"), inXterm},
              {"its close button", [this] { clickTitleBarClose(settingsWindow()); }, inXterm}}},
            {"the report form over the picker",
             [this] { app->openBugReport(); },
             [this] { return app->bugReportWindow() && hasKeyboard(app->bugReportWindow()); },
             [this] { return !app->bugReportWindow() || !app->bugReportWindow()->isVisible(); },
             {{"its Cancel button", [this] { click(findNamed(app->bugReportWindow(), QStringLiteral("Cancel"))); }, inXterm},
              {"its close button", [this] { clickTitleBarClose(app->bugReportWindow()); }, inXterm}}},
        };
    }

    void runTable(bool settingsOpen)
    {
        const auto runOne = [this](const ToolWindow& window, const Closing& closing, const std::string& name) {
            Steps steps;
            steps.add(QStringLiteral("the picker shows"), [this] { return pickerShows(); }, window.open);
            steps.add(QStringLiteral("it is open with the keyboard"), window.isOpen, closing.close);
            const bool pickerStays = closing.expected == QStringLiteral("picker");
            // Gone with the picker, when it takes the picker along: the
            // marker then shows where the keyboard went.
            steps.add(QStringLiteral("it is gone"),
                      [&window, pickerStays, this] { return window.isGone() || (pickerStays && !pickerShows()); }, {});
            runCase(name, steps, closing.expected, [&] {
                EXPECT_TRUE(window.isGone()) << "it is still open";
                if (pickerStays) {
                    EXPECT_TRUE(pickerShows()) << "the picker closed with it";
                }
            });
        };
        forEachClosing(table(), settingsOpen, runOne);
    }
};

TEST_F(KeyboardHandOverPickerTools, WithoutTheSettingsWindow)
{
    runTable(false);
}

TEST_F(KeyboardHandOverPickerTools, WithTheSettingsWindowOpenBehind)
{
    runTable(true);
}

} // namespace

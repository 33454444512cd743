// The windows the picker's Boards tab opens over the picker (a board's
// menu, the Export… and Import Board… file dialogs, the alert of a board
// that could not be imported), each closed in every way it closes, with
// the settings window open behind or not: the picker stays, with the
// keyboard, and the xterm the user works in gets no key of ours.
#include "boards/BoardArchive.h"
#include "boards/ui/BoardRowView.h"
#include "boards/ui/BoardsTabControls.h"
#include "boards/ui/BoardsTabView.h"
#include "picker/PickerTabButton.h"
#include "picker/PickerViewModel.h"
#include "picker/state/PickerTab.h"

#include <QDateTime>
#include <QFile>
#include <QLineEdit>

// Last: it brings Xlib's macros.
#include "KeyboardHandOver.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

struct Closing {
    const char* how;
    std::function<void()> close;
};

// A window of the Boards tab: the steps that open it (a menu entry opens a
// file dialog inside the menu's loop, so they are steps too), when it is
// open with the keyboard, and its ways of closing.
struct TabWindow {
    const char* name;
    std::function<void(Steps&)> open;
    std::function<bool()> isOpen;
    QList<Closing> closings;
};

class KeyboardHandOverBoardsTab : public KeyboardHandOverTest {
protected:
    void SetUp() override
    {
        KeyboardHandOverTest::SetUp();
        if (HasFatalFailure())
            return;
        Board board;
        board.name = QStringLiteral("Replies");
        board.createdAt = board.updatedAt = QDateTime::currentDateTimeUtc();
        for (const char* text : {"first reply", "second reply"}) {
            BoardItem item;
            item.content = item.label = QString::fromLatin1(text);
            board.items.append(item);
        }
        BoardStore::shared().addNewBoard(board);
        m_board = board;
        // An archive to import, and a file that only looks like one.
        m_archive = m_dir.filePath(QStringLiteral("Shared.qvboard"));
        ASSERT_FALSE(BoardArchive::exportBoard(board, BoardStore::shared().assetsBaseDirectory(), m_archive));
        m_broken = m_dir.filePath(QStringLiteral("Broken.qvboard"));
        QFile broken(m_broken);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a board archive");
    }

    BoardsTabView* boardsTab() const { return picker()->view()->boardsTab(); }

    // The picker on its Boards tab, from its tab button.
    void showBoardsTab()
    {
        click(picker()->view()->header()->tabButton(PickerTab::boards));
        waitUntil([this] { return boardsTab() && boardsTab()->isVisible() && !boardsTab()->boardRows().isEmpty(); });
    }

    BoardRowView* boardRow() const
    {
        return boardsTab() && !boardsTab()->boardRows().isEmpty() ? boardsTab()->boardRows().first() : nullptr;
    }

    // The board's menu, from a right click on its row.
    void openBoardMenu(Steps& steps)
    {
        steps.add(QStringLiteral("the Boards tab shows the board"), [this] { return boardRow() != nullptr; },
                  [this] { clickAt(centreOf(boardRow()), 3); });
        steps.add(QStringLiteral("the board's menu"), [] { return menuEntry(openMenu(), QStringLiteral("Export\u2026")); },
                  {});
    }

    QList<TabWindow> table()
    {
        const auto key = [](const char* name) { return [name] { pressKey(QString::fromLatin1(name)); }; };
        const Closing escape{"Escape", key("Escape")};
        const Closing cancel{"its Cancel button", [] { click(dialogButton(openFileDialog(), QDialogButtonBox::Cancel)); }};
        return {
            {"the board's menu",
             [this](Steps& steps) { openBoardMenu(steps); },
             [] { return openMenu() != nullptr; },
             {escape, {"a click on the picker", [this] { clickAt(quietPlaceOnPicker()); }}}},
            {"the Export\u2026 dialog",
             [this](Steps& steps) {
                 openBoardMenu(steps);
                 steps.add(QStringLiteral("Export\u2026 chosen"), [] { return true; },
                           [] { clickMenuEntry(openMenu(), QStringLiteral("Export\u2026")); });
             },
             [] { return fileDialogHasKeyboard(); },
             {escape,
              cancel,
              {"Return on a name", [this] {
                   chooseInFileDialog(m_dir.filePath(QStringLiteral("Exported %1.qvboard").arg(++m_exported)));
               }}}},
            {"the Import Board\u2026 dialog",
             [this](Steps& steps) {
                 steps.add(QStringLiteral("the Boards tab"), [this] { return boardsTab() && boardsTab()->isVisible(); },
                           [this] { click(boardsTab()->importButton()); });
             },
             [] { return fileDialogHasKeyboard(); },
             {escape, cancel, {"Return on an archive", [this] { chooseInFileDialog(m_archive); }}}},
            {"the alert of a board that could not be imported",
             [this](Steps& steps) {
                 steps.add(QStringLiteral("the Boards tab"), [this] { return boardsTab() && boardsTab()->isVisible(); },
                           [this] { click(boardsTab()->importButton()); });
                 steps.add(QStringLiteral("the Import Board\u2026 dialog"), [] { return fileDialogHasKeyboard(); },
                           [this] { chooseInFileDialog(m_broken); });
             },
             [] { return alertHasKeyboard() && openAlert()->windowTitle() == QStringLiteral("Could not import board"); },
             {{"Return", key("Return")},
              escape,
              {"its OK button", [] { click(openAlert()->button(QMessageBox::Ok)); }}}},
        };
    }

    void runTable(bool settingsOpen)
    {
        const auto runOne = [this](const TabWindow& window, const Closing& closing, const std::string& name) {
            showBoardsTab();
            Steps steps;
            window.open(steps);
            steps.add(QStringLiteral("it is open with the keyboard"), window.isOpen, closing.close);
            const auto gone = [] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); };
            // Or the picker went instead: the marker then shows where
            // the keyboard went.
            steps.add(QStringLiteral("it is gone"), [this, gone] { return gone() || !pickerShows(); }, {});
            runCase(name, steps, QStringLiteral("picker"), [this, gone] {
                EXPECT_TRUE(gone()) << "it is still open";
                EXPECT_TRUE(pickerShows()) << "the picker closed with it";
            });
        };
        forEachClosing(table(), settingsOpen, runOne);
    }

    Board m_board;
    QString m_archive;
    QString m_broken;
    int m_exported = 0;
};

TEST_F(KeyboardHandOverBoardsTab, WithoutTheSettingsWindow)
{
    runTable(false);
}

TEST_F(KeyboardHandOverBoardsTab, WithTheSettingsWindowOpenBehind)
{
    runTable(true);
}

} // namespace

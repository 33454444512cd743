// Escape and the second hold, as the keyboard monitor catches them for the
// whole desktop while the picker is open: Escape closes what lies over the
// picker (the item preview, a question, a dialog) before the picker itself,
// and a picker closed by the monitor takes its preview with it.
#include "ComposedApp.h"
#include "FakeSessionInfo.h"
#include "TestEnvironment.h"
#include "app/AppDelegate.h"
#include "app/KeyboardMonitor.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardOverlayWindow.h"
#include "boards/ui/BoardsTabModel.h"
#include "picker/PickerView.h"
#include "picker/PickerViewModel.h"
#include "picker/PickerWindow.h"
#include "picker/actions/ItemTools.h"
#include "picker/preview/PreviewWindow.h"
#include "picker/preview/PreviewWindowController.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakeGlobalKeyboard.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace quorvane;

namespace {

const KeyChord kCtrlV = Qt::CTRL | Qt::Key_V;
const KeyChord kEscape = KeyChord(Qt::Key_Escape);

// Public: the table of covers below works on it.
class EscapeOverThePicker : public ::testing::Test {
public:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        QFile::remove(DiagnosticLogger::shared().logPath());
        defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
        defaults.set(QStringLiteral("hasSeenHoldCmdVHint"), true);
        AppDelegate::Services s = test::quietServices(m_dir.path());
        s.pasteboard = &pasteboard;
        s.frontApplication = &front;
        s.keyboard = &keyboard;
        s.pasteLineOnItsOwnThread = false; // the in-memory keyboard is made for one thread
        s.defaults = &defaults;
        s.session = &session;
        s.loginItem = &loginItem;
        app = test::ComposedApp(s);
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        ASSERT_TRUE(app->keyMonitor() && app->keyMonitor()->isMonitoring());

        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        image = ClipboardItem::makeImage(ImageHandle::fromImage(picture));
        app->clipboardManager()->setItems({ClipboardItem::makeText(QStringLiteral("some words")), image});
    }
    void TearDown() override
    {
        app.reset();
        test::releaseProcessSingletons();
    }

    // Holds Ctrl+V until the monitor has acted on the hold, then lets go.
    void hold(const std::function<bool()>& done)
    {
        ASSERT_TRUE(keyboard.press(kCtrlV));
        const bool acted = test::waitUntil(done, 30000);
        keyboard.release(kCtrlV);
        ASSERT_TRUE(acted);
    }
    void openPicker()
    {
        hold([&] { return picker() && picker()->window()->isVisible() && PickerWindow::isOnScreen(); });
        // As the display server would say once the picker took the keyboard.
        keyboard.setFocusedWindow(GlobalKeyboard::FocusedWindow{picker()->windowId(), QCoreApplication::applicationPid(),
                                                                QStringLiteral("quorvane")});
        // The keys held while it was asked for are typed into it, and the
        // keyboard goes back to the user.
        ASSERT_TRUE(test::waitUntil([&] { return !keyboard.isHoldingKeyboard(); }, 30000));
    }
    // Escape somewhere on the desktop; true once the monitor's work on the
    // main thread is done.
    bool escape()
    {
        if (!keyboard.tap(kEscape))
            return false;
        return test::waitPastPostedEvents() && test::waitPastPostedEvents();
    }

    PickerWindow* picker() const { return app->pickerWindow(); }
    PreviewWindowController& preview() const { return app->itemTools()->preview(); }
    QStringList previewFolders() const
    {
        return QDir(m_dir.path() + QStringLiteral("/tmp")).entryList({QStringLiteral("QuorvanePreview-*")}, QDir::Dirs);
    }
    qsizetype escapeCloses() const { return test::loggedText().count(QStringLiteral("PICKER_CLOSE | reason=esc")); }

    QTemporaryDir m_dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    FakeGlobalKeyboard keyboard;
    UserDefaults defaults;
    test::FakeSessionInfo session;
    LoginItem loginItem{m_dir.path() + QStringLiteral("/autostart")};
    test::ComposedApp app;
    ClipboardItem image;
};

// What lies over the picker, how it is put there, and whether it is still
// there.
struct Cover {
    const char* name;
    std::function<void(EscapeOverThePicker&)> raise;
    std::function<bool(EscapeOverThePicker&)> shown;
};

} // namespace

TEST_F(EscapeOverThePicker, EscapeClosesWhatLiesOverThePickerAndOnlyThenThePicker)
{
    BoardStore::shared().addNewBoard([] {
        Board board;
        board.name = QStringLiteral("Launch");
        return board;
    }());
    const QList<Cover> covers = {
        {"the preview",
         [](EscapeOverThePicker& t) { t.preview().toggle(t.image); },
         [](EscapeOverThePicker& t) { return t.preview().isShowing() && t.preview().window()->isVisible(); }},
        {"the clear-all question",
         [](EscapeOverThePicker& t) { t.picker()->viewModel()->requestClearAll(); },
         [](EscapeOverThePicker& t) { return t.picker()->viewModel()->dialogs().clearAllConfirmShown(); }},
        {"a board's delete question",
         [](EscapeOverThePicker& t) {
             t.picker()->viewModel()->chooseTab(PickerTab::boards);
             t.picker()->viewModel()->boardsTab()->requestDelete(BoardStore::shared().boards().first());
         },
         [](EscapeOverThePicker& t) { return t.picker()->viewModel()->boardsTab()->deleteConfirmBoard().has_value(); }},
        {"the label editor",
         [](EscapeOverThePicker& t) { t.picker()->viewModel()->openLabelEditor(t.image.id, QString()); },
         [](EscapeOverThePicker& t) { return t.picker()->viewModel()->dialogs().anyEditorOpen(); }},
    };
    for (const Cover& cover : covers) {
        SCOPED_TRACE(cover.name);
        openPicker();
        cover.raise(*this);
        ASSERT_TRUE(cover.shown(*this));

        ASSERT_TRUE(escape());
        EXPECT_FALSE(cover.shown(*this));
        EXPECT_TRUE(picker()->window()->isVisible()) << "the picker stays";
        EXPECT_TRUE(PickerWindow::isOnScreen());
        EXPECT_EQ(escapeCloses(), 0);

        // Nothing over it now: the next Escape is the picker's.
        ASSERT_TRUE(escape());
        ASSERT_TRUE(test::waitUntil([&] { return !PickerWindow::isOnScreen(); }, 30000));
        EXPECT_EQ(escapeCloses(), 1);
        QFile::remove(DiagnosticLogger::shared().logPath());
    }
    EXPECT_TRUE(previewFolders().isEmpty());
}

TEST_F(EscapeOverThePicker, APickerClosedByTheKeyboardTakesItsPreviewWithIt)
{
    openPicker();
    preview().toggle(image);
    ASSERT_TRUE(preview().isShowing());
    ASSERT_EQ(previewFolders().size(), 1);

    // A second hold closes the picker.
    hold([&] { return !PickerWindow::isOnScreen(); });
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("PICKER_CLOSE | reason=second-cmdv")));
    EXPECT_FALSE(preview().isShowing());
    EXPECT_FALSE(preview().window()->isVisible()) << "no preview left alone over another program";
    EXPECT_TRUE(previewFolders().isEmpty()) << "nor its temporary file";

    // Escape with the search field holding the keyboard closes the whole
    // picker, preview included.
    openPicker();
    preview().toggle(image);
    ASSERT_TRUE(preview().isShowing());
    picker()->window()->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return picker()->window()->isActiveWindow(); }, 30000));
    picker()->view()->searchField()->setFocus();
    ASSERT_TRUE(escape());
    ASSERT_TRUE(test::waitUntil([&] { return !PickerWindow::isOnScreen(); }, 30000));
    EXPECT_FALSE(preview().isShowing());
    EXPECT_TRUE(previewFolders().isEmpty());
}

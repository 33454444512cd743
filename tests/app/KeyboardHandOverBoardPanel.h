// The windows and cards that open over the board panel (Add Text with its
// file dialog and its alert, the Add Image/File dialog, a row's in-place
// editor, label editor, menu and preview, the Open sheet, the save card
// and the question before closing unsaved work, the settings and the
// report form), each closed in every way it closes, with the settings
// window open behind or not. The panel floats beside the xterm without
// its keyboard: what closes over a field of the panel gives the keyboard
// back to that field; what closes over the panel itself gives it back to
// the xterm, which then gets the marker and nothing else of ours. The
// table is run in parts, a file each, so that they run side by side.
#pragma once
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/BoardLabelEditor.h"
#include "boards/panel/BoardOpenDialog.h"
#include "boards/BoardSaveFlow.h"
#include "boards/panel/BoardSaveLayer.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardPanelHeader.h"
#include "report/BugReportWindow.h"
#include "ui/DialogButton.h"
#include "ui/LineClampedLabel.h"

#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>

// Last: it brings Xlib's macros.
#include "KeyboardHandOver.h"

namespace quorvane::test {

struct Closing {
    const char* how;
    std::function<void()> close;
    // What must hold once it closed, before the marker.
    std::function<void()> afterwards = {};
};

// A window or card over the panel: the steps that open it, when it is open
// (with the keyboard where it takes it), when it is gone, the ways it
// closes and where the keyboard belongs after.
struct PanelWindow {
    const char* name;
    std::function<void(Steps&)> open;
    std::function<bool()> isOpen;
    std::function<bool()> isGone;
    QList<Closing> closings;
    QString expected;
};

inline const QString kInXterm = QStringLiteral("xterm");
// The board panel, whichever of its controls has the keyboard.
inline const QString kInPanel = QStringLiteral("board panel");

class BoardPanelHandOverTest : public KeyboardHandOverTest {
protected:
    void SetUp() override
    {
        KeyboardHandOverTest::SetUp();
        if (HasFatalFailure())
            return;
        defaults.set(BoardItemListView::hintSeenKey, true);
        // The session outlives a test's program: an unsaved board left by
        // the one before would open in place of this one's.
        BoardSession::shared().clear();
        m_board.name = QStringLiteral("Replies");
        m_board.createdAt = m_board.updatedAt = QDateTime::currentDateTimeUtc();
        for (const char* text : {"first reply", "second reply", "third reply"}) {
            BoardItem item;
            item.content = item.label = QString::fromLatin1(text);
            m_board.items.append(item);
        }
        BoardStore::shared().addNewBoard(m_board);
        m_textFile = m_dir.filePath(QStringLiteral("notes.txt"));
        m_badRtf = m_dir.filePath(QStringLiteral("broken.rtf"));
        m_picture = m_dir.filePath(QStringLiteral("dot.png"));
        QFile text(m_textFile);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("From the file");
        QFile rtf(m_badRtf);
        ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
        rtf.write("not rich text at all");
        QImage dot(8, 8, QImage::Format_RGB32);
        dot.fill(Qt::red);
        ASSERT_TRUE(dot.save(m_picture));
    }

    // The saved board in the panel, or an unsaved one of the same items.
    void openPanel(bool saved)
    {
        // Opened afresh: a board switched in a panel already on screen is
        // not what the table tries.
        if (panel() && panel()->isVisible()) {
            BoardOverlayWindow::shared().close();
            ASSERT_TRUE(waitUntil([&] { return !panel() || !panel()->isVisible(); }));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ASSERT_TRUE(xterm->activate());
        if (saved) {
            app->openBoard(m_board);
        } else {
            BoardSession& session = BoardSession::shared();
            session.clear();
            session.setItems(m_board.items);
            session.start();
            BoardOverlayWindow::shared().show();
        }
        ASSERT_TRUE(waitUntil([&] { return panel() && panel()->isVisible() && panelView(); }));
        ASSERT_TRUE(waitUntil([&] { return panel()->windowHandle() && panel()->windowHandle()->isExposed(); }));
        ASSERT_TRUE(waitForWindowManager());
        ASSERT_TRUE(xterm->waitFocused()) << "the panel opens without the keyboard";
        m_savedBoard = saved;
    }

    void putAwayMore() override
    {
        if (!panelView())
            return;
        if (AddTextDialog* addText = panelView()->addTextDialog(); addText && addText->isOpen())
            addText->dismiss();
        if (BoardLabelEditor* label = panelView()->labelEditor(); label && label->isVisible())
            label->dismiss();
        for (BoardItemRow* row : panelView()->itemList()->rows())
            row->cancelInlineEdit();
        panelView()->itemList()->searchField()->clear();
        panelView()->saveFlow().dismissOpenDialog();
        panelView()->saveFlow().dismissSaveDialog();
        panelView()->saveFlow().dismissConfirm();
        // A case changed the saved board: the next finds it as it was.
        BoardSession& session = BoardSession::shared();
        if (m_savedBoard && session.loadedBoardId() && session.hasUnsavedChanges())
            session.discardChanges();
        // A case that saved the unsaved board, or opened another: the
        // panel shows the board the table works on again.
        // (Items a case added stay: the rows the table uses come first.)
        const bool sameBoard = m_savedBoard ? BoardSession::shared().loadedBoardId() == m_board.id
                                            : !BoardSession::shared().loadedBoardId();
        if (!sameBoard)
            openPanel(m_savedBoard);
    }

    BoardItemRow* row(int index) const { return panelView()->itemList()->rows().value(index); }
    AddTextDialog* addText() const { return panelView()->addTextDialog(); }

    // The panel has the keyboard, in `field`.
    bool panelHasKeyboardIn(const QWidget* field) const
    {
        return field && field->isVisible() && field->hasFocus() && panel()->isActiveWindow() && hasKeyboard(panel());
    }
    QString inPanelField(const QWidget* field) const
    {
        return QStringLiteral("board panel / ") + field->accessibleName();
    }

    // A click on a card's dimmed backdrop, below the card, away from the
    // top strip that moves the panel.
    static void clickBackdrop(QWidget* layer, const QWidget* card)
    {
        waitForWindowManager();
        waitPastPostedEvents();
        const QRect onLayer(card->mapTo(layer, QPoint(0, 0)), card->size());
        clickAt(layer->mapToGlobal(QPoint(layer->width() / 2, (onLayer.bottom() + layer->height()) / 2)));
    }

    // A double click on the text of row `index` opens its in-place editor.
    void doubleClickRowText(int index)
    {
        BoardItemRow* target = row(index);
        ASSERT_TRUE(target);
        QWidget* text = nullptr;
        for (LineClampedLabel* label : target->findChildren<LineClampedLabel*>())
            if (label->text() == target->item().content)
                text = label;
        ASSERT_TRUE(text);
        pointerTo(centreOf(text));
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                 QStringLiteral("60"), QStringLiteral("1")});
    }

    void openRowMenu(Steps& steps, int index)
    {
        steps.add(QStringLiteral("the panel shows its rows"), [this, index] { return row(index) != nullptr; },
                  [this, index] { clickAt(centreOf(row(index)), 3); });
    }
    void chooseFromRowMenu(Steps& steps, int index, const QString& entry)
    {
        openRowMenu(steps, index);
        steps.add(QStringLiteral("the row's menu"), [entry] { return menuEntry(openMenu(), entry) != nullptr; },
                  [entry] { clickMenuEntry(openMenu(), entry); });
    }
    // The panel on screen, opened again when a case before closed it.
    void ensurePanel(Steps& steps)
    {
        steps.add(QStringLiteral("the panel"), [] { return true; }, [this] {
            if (!panel() || !panel()->isVisible())
                openPanel(m_savedBoard);
        });
    }
    // The user comes to the panel with the keyboard, as the window
    // switcher brings it (here a pager's request, which the manager
    // carries out the same way): the panel takes the keyboard.
    void comeToPanel(Steps& steps)
    {
        ensurePanel(steps);
        steps.add(QStringLiteral("the panel shows"), [this] { return panel() && panel()->isVisible(); }, [this] {
            xdotool({QStringLiteral("windowactivate"), QString::number(quint64(panel()->windowHandle()->winId()))});
        });
        steps.add(QStringLiteral("the panel has the keyboard"),
                  [this] { return panel()->holdsKeyboard() && hasKeyboard(panel()) && QApplication::focusWidget(); }, {});
    }
    // Come to the panel, the user changes the board (up to the first row,
    // whichever had the keyboard, and Alt+Down moves its item down), then
    // asks for `question` with `ask`.
    void changeThenAsk(Steps& steps, BoardSaveFlow::Step question, std::function<void()> ask)
    {
        comeToPanel(steps);
        steps.add(QStringLiteral("the keyboard on a row"), [] { return true; }, [] {
            for (const char* key : {"Up", "Up", "alt+Down"})
                pressKey(QString::fromLatin1(key));
        });
        steps.add(QStringLiteral("the board changed"), [] { return BoardSession::shared().hasUnsavedChanges(); },
                  std::move(ask));
        steps.add(QStringLiteral("the question"), [this, question] { return questionHasKeyboard(question); }, {});
    }
    bool questionHasKeyboard(BoardSaveFlow::Step question) const
    {
        return panelView() && panelView()->saveFlow().step() == question && panelView()->saveLayer()->isVisible()
               && hasKeyboard(panel()) && QApplication::focusWidget()
               && panelView()->saveLayer()->isAncestorOf(QApplication::focusWidget());
    }
    bool questionGone() const
    {
        return !panelView() || (panelView()->saveFlow().step() == BoardSaveFlow::Step::idle
                                && !panelView()->saveLayer()->isVisible());
    }
    // The panel stays, with its board keys; or it went, and they with it.
    void expectPanelStays() const
    {
        EXPECT_TRUE(panel() && panel()->isVisible()) << "the panel went";
        EXPECT_TRUE(BoardSession::shared().isActive()) << "the board keys ended";
    }
    void expectPanelGone() const
    {
        EXPECT_FALSE(panel() && panel()->isVisible()) << "the panel stayed";
        EXPECT_FALSE(BoardSession::shared().isActive()) << "the board keys outlive the panel";
    }
    void clickOnQuestion(const QString& button) { click(findNamed(panelView()->saveLayer(), button)); }

    void openAddText(Steps& steps)
    {
        steps.add(QStringLiteral("the panel"), [this] { return findNamed(panel(), QStringLiteral("Add Text")); },
                  [this] { click(findNamed(panel(), QStringLiteral("Add Text"))); });
        steps.add(QStringLiteral("Add Text has the keyboard"),
                  [this] { return addText()->isShowing() && panelHasKeyboardIn(addText()->editor()); }, {});
    }

    QList<PanelWindow> savedBoardTable()
    {
        const auto key = [](const char* name) { return [name] { pressKey(QString::fromLatin1(name)); }; };
        const Closing escape{"Escape", key("Escape")};
        const Closing fileCancel{"its Cancel button",
                                 [] { click(dialogButton(openFileDialog(), QDialogButtonBox::Cancel)); }};
        const QString inAddText = QStringLiteral("board panel / Text to add");
        const auto addTextGone = [this] { return !addText()->isOpen(); };
        const auto noDialog = [] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); };
        return {
            {"Add Text",
             [this](Steps& steps) { openAddText(steps); },
             [this] { return panelHasKeyboardIn(addText()->editor()); },
             addTextGone,
             {escape,
              {"its Cancel button", [this] { click(findNamed(addText()->card(), QStringLiteral("Cancel"))); }},
              {"its Add button", [this] {
                   xdotool({QStringLiteral("type"), QStringLiteral("added")});
                   waitUntil([this] { return addText()->text() == QStringLiteral("added"); });
                   click(addText()->addButton());
               }},
              {"a click on its backdrop", [this] { clickBackdrop(addText(), addText()->card()); }}},
             kInXterm},
            {"Add Text's Load from file\u2026 dialog",
             [this](Steps& steps) {
                 openAddText(steps);
                 steps.add(QStringLiteral("Load from file\u2026"), [] { return true; },
                           [this] { click(findNamed(addText(), QStringLiteral("Load from file\u2026"))); });
             },
             [] { return fileDialogHasKeyboard(); },
             noDialog,
             {escape, fileCancel, {"Return on a text file", [this] { chooseInFileDialog(m_textFile); }}},
             inAddText},
            {"the alert of a text file that cannot be read",
             [this](Steps& steps) {
                 openAddText(steps);
                 steps.add(QStringLiteral("Load from file\u2026"), [] { return true; },
                           [this] { click(findNamed(addText(), QStringLiteral("Load from file\u2026"))); });
                 steps.add(QStringLiteral("its file dialog"), [] { return fileDialogHasKeyboard(); },
                           [this] { chooseInFileDialog(m_badRtf); });
             },
             [] { return alertHasKeyboard(); },
             noDialog,
             {{"Return", key("Return")}, escape, {"its OK button", [] { click(openAlert()->button(QMessageBox::Ok)); }}},
             inAddText},
            {"the Add Image/File dialog",
             [this](Steps& steps) {
                 steps.add(QStringLiteral("the panel"), [this] { return findNamed(panel(), QStringLiteral("Add Image/File")); },
                           [this] { click(findNamed(panel(), QStringLiteral("Add Image/File"))); });
             },
             [] { return fileDialogHasKeyboard(); },
             noDialog,
             {escape, fileCancel, {"Return on a picture", [this] { chooseInFileDialog(m_picture); }}},
             kInXterm},
            {"a row's in-place editor",
             [this](Steps& steps) {
                 steps.add(QStringLiteral("the panel shows its rows"), [this] { return row(1) != nullptr; },
                           [this] { doubleClickRowText(1); });
             },
             [this] { return row(1)->inlineEditor() && panelHasKeyboardIn(row(1)->inlineEditor()); },
             [this] { return row(1) && !row(1)->isInlineEditing(); },
             {{"Return", key("Return")},
              escape,
              {"a click on the panel's title", [this] { click(panelView()->header()); }}},
             kInXterm},
            {"a row's label editor",
             [this](Steps& steps) { chooseFromRowMenu(steps, 0, QStringLiteral("Add label\u2026")); },
             [this] { return panelView()->labelEditor() && panelHasKeyboardIn(panelView()->labelEditor()->field()); },
             [this] { return !panelView()->labelEditor() || !panelView()->labelEditor()->isVisible(); },
             {{"Return", key("Return")},
              escape,
              {"its Cancel button", [this] { click(panelView()->labelEditor()->cancelButton()); }},
              {"its Save button", [this] { click(panelView()->labelEditor()->saveButton()); }},
              {"a click on its backdrop", [this] { clickBackdrop(panelView()->labelEditor(), panelView()->labelEditor()->card()); }}},
             kInXterm},
            {"a row's menu",
             [this](Steps& steps) { openRowMenu(steps, 0); },
             [] { return openMenu() != nullptr; },
             [] { return !openMenu(); },
             {escape, {"a click on the panel's title", [this] { click(panelView()->header()); }}},
             kInXterm},
            {"a row's preview",
             [this](Steps& steps) { chooseFromRowMenu(steps, 0, QStringLiteral("Quick Look")); },
             [this] { return preview().isShowing() && hasKeyboard(preview().window()); },
             [this] { return !preview().isShowing() && !preview().window()->isVisible(); },
             {{"Space", key("space")}, escape, {"its close button", [this] { clickTitleBarClose(preview().window()); }}},
             kInXterm},
            {"the Open sheet",
             [this](Steps& steps) {
                 steps.add(QStringLiteral("the panel"), [this] { return findNamed(panel(), QStringLiteral("Open")); },
                           [this] { click(findNamed(panel(), QStringLiteral("Open"))); });
             },
             [this] { return panelView()->openDialog() && panelView()->openDialog()->isVisible() && hasKeyboard(panel()); },
             [this] { return !panelView()->openDialog() || !panelView()->openDialog()->isVisible(); },
             {escape,
              {"its Cancel button", [this] { click(findNamed(panelView()->openDialog(), QStringLiteral("Cancel"))); }},
              {"opening a board", [this] {
                   click(findNamed(panelView()->openDialog(), QStringLiteral("Open ") + m_board.name));
               }}},
             kInXterm},
            {"the settings over the panel",
             [this](Steps& steps) {
                 steps.add(QStringLiteral("the panel"), [this] { return panel()->isVisible(); }, [this] { app->openSettings(); });
             },
             [this] { return settingsWindow() && hasKeyboard(settingsWindow()); },
             [this] { return !settingsWindow()->isVisible(); },
             {escape, {"its close button", [this] { clickTitleBarClose(settingsWindow()); }}},
             kInXterm},
            {"the report form over the panel",
             [this](Steps& steps) {
                 steps.add(QStringLiteral("the panel"), [this] { return panel()->isVisible(); }, [this] { app->openBugReport(); });
             },
             [this] { return app->bugReportWindow() && hasKeyboard(app->bugReportWindow()); },
             [this] { return !app->bugReportWindow() || !app->bugReportWindow()->isVisible(); },
             {{"its Cancel button", [this] { click(findNamed(app->bugReportWindow(), QStringLiteral("Cancel"))); }},
              {"its close button", [this] { clickTitleBarClose(app->bugReportWindow()); }}},
             kInXterm},
            // The user came to the panel: what closes over it leaves the
            // keyboard in the panel, and the xterm gets none of it.
            {"the question before closing, come to the panel and changed",
             [this](Steps& steps) {
                 changeThenAsk(steps, BoardSaveFlow::Step::closeConfirm, [] { pressKey(QStringLiteral("Escape")); });
             },
             [this] { return questionHasKeyboard(BoardSaveFlow::Step::closeConfirm); },
             [this] { return questionGone(); },
             {escape, {"its Cancel button", [this] { clickOnQuestion(QStringLiteral("Cancel")); }}},
             kInPanel},
            {"the question before opening another board, come to the panel and changed",
             [this](Steps& steps) {
                 changeThenAsk(steps, BoardSaveFlow::Step::openConfirm, [this] { click(findNamed(panel(), QStringLiteral("Open"))); });
             },
             [this] { return questionHasKeyboard(BoardSaveFlow::Step::openConfirm); },
             [this] { return questionGone(); },
             {escape, {"its Cancel button", [this] { clickOnQuestion(QStringLiteral("Cancel")); }}},
             kInPanel},
            {"Add Text, come to the panel",
             [this](Steps& steps) {
                 comeToPanel(steps);
                 openAddText(steps);
             },
             [this] { return panelHasKeyboardIn(addText()->editor()); },
             addTextGone,
             {escape, {"its Cancel button", [this] { click(findNamed(addText()->card(), QStringLiteral("Cancel"))); }}},
             kInPanel},
            // The panel itself, by the window manager's ways: gone, it
            // takes the board keys with it.
            {"the panel",
             [this](Steps& steps) { ensurePanel(steps); },
             [this] { return panel() && panel()->isVisible(); },
             [this] { return !panel(); },
             {{"the window manager's close", [this] { windowManagersClose(panel()); }, [this] { expectPanelGone(); }},
              {"its close button", [this] { click(findNamed(panel(), QStringLiteral("Close board"))); },
               [this] { expectPanelGone(); }}},
             kInXterm},
            {"the panel come to",
             [this](Steps& steps) { comeToPanel(steps); },
             [this] { return panel() && hasKeyboard(panel()); },
             [this] { return !panel(); },
             {{"Alt+F4", key("alt+F4"), [this] { expectPanelGone(); }},
              {"Escape", escape.close, [this] { expectPanelGone(); }}},
             kInXterm},
        };
    }

    // An unsaved board asks for a name when saved, and asks before it is
    // closed.
    QList<PanelWindow> unsavedBoardTable()
    {
        const auto key = [](const char* name) { return [name] { pressKey(QString::fromLatin1(name)); }; };
        const Closing escape{"Escape", key("Escape")};
        return {
            {"the save card",
             [this](Steps& steps) {
                 steps.add(QStringLiteral("the panel"), [this] { return findNamed(panel(), QStringLiteral("Save")); },
                           [this] { click(findNamed(panel(), QStringLiteral("Save"))); });
             },
             [this] { return panelView()->saveLayer() && panelView()->saveLayer()->isVisible() && hasKeyboard(panel()); },
             [this] { return !panelView()->saveLayer() || !panelView()->saveLayer()->isVisible(); },
             {escape,
              {"its Cancel button", [this] { click(findNamed(panelView()->saveLayer(), QStringLiteral("Cancel"))); }},
              {"Return on a name", [this] {
                   xdotool({QStringLiteral("type"), QStringLiteral("Kept")});
                   pressKey(QStringLiteral("Return"));
               }}},
             kInXterm},
            {"the question before closing unsaved work",
             [this](Steps& steps) {
                 steps.add(QStringLiteral("the panel"), [this] { return findNamed(panel(), QStringLiteral("Close board")); },
                           [this] { click(findNamed(panel(), QStringLiteral("Close board"))); });
             },
             [this] { return panelView()->saveLayer() && panelView()->saveLayer()->isVisible(); },
             [this] { return !panelView()->saveLayer() || !panelView()->saveLayer()->isVisible(); },
             {escape,
              {"its Cancel button", [this] { click(findNamed(panelView()->saveLayer(), QStringLiteral("Cancel"))); }}},
             kInXterm},
            // The window manager's close asks as the close button does:
            // Cancel keeps the panel and its board keys, Discard ends both.
            {"the question the window manager's close asks",
             [this](Steps& steps) {
                 ensurePanel(steps);
                 steps.add(QStringLiteral("the panel shows"), [this] { return panel() && panel()->isVisible(); },
                           [this] { windowManagersClose(panel()); });
             },
             [this] { return panelView() && panelView()->saveFlow().step() == BoardSaveFlow::Step::closeConfirm
                             && panelView()->saveLayer()->isVisible(); },
             [this] { return questionGone(); },
             {{"its Cancel button", [this] { clickOnQuestion(QStringLiteral("Cancel")); }, [this] { expectPanelStays(); }},
              {"its Discard button", [this] { clickOnQuestion(QStringLiteral("Discard")); }, [this] { expectPanelGone(); }}},
             kInXterm},
            {"the question Alt+F4 asks, come to the panel",
             [this](Steps& steps) {
                 comeToPanel(steps);
                 steps.add(QStringLiteral("the panel has the keyboard"), [] { return true; },
                           [] { pressKey(QStringLiteral("alt+F4")); });
             },
             [this] { return questionHasKeyboard(BoardSaveFlow::Step::closeConfirm); },
             [this] { return questionGone(); },
             {{"Escape", escape.close, [this] { expectPanelStays(); }},
              {"its Cancel button", [this] { clickOnQuestion(QStringLiteral("Cancel")); }, [this] { expectPanelStays(); }}},
             kInPanel},
        };
    }

    // The rows of `table` whose window is named in `only`.
    void runTable(const QList<PanelWindow>& table, bool settingsOpen, const QStringList& only)
    {
        for (const PanelWindow& window : table) {
            if (!only.contains(QString::fromUtf8(window.name)))
                continue;
            for (const Closing& closing : window.closings) {
                const std::string name = std::string(window.name) + " closed by " + closing.how
                                       + (settingsOpen ? ", settings open" : ", settings closed");
                Steps steps;
                window.open(steps);
                steps.add(QStringLiteral("it is open"), window.isOpen, closing.close);
                steps.add(QStringLiteral("it is gone"), window.isGone, {});
                runCase(name, steps, window.expected, closing.afterwards);
            }
        }
    }

    void runTables(bool settingsOpen, const QStringList& only)
    {
        setSettingsOpen(settingsOpen);
        const auto any = [&only](const QList<PanelWindow>& table) {
            return std::any_of(table.begin(), table.end(),
                               [&only](const PanelWindow& w) { return only.contains(QString::fromUtf8(w.name)); });
        };
        if (any(savedBoardTable())) {
            openPanel(true);
            runTable(savedBoardTable(), settingsOpen, only);
        }
        if (any(unsavedBoardTable())) {
            openPanel(false);
            runTable(unsavedBoardTable(), settingsOpen, only);
        }
    }

    Board m_board;
    bool m_savedBoard = true;
    QString m_textFile;
    QString m_badRtf;
    QString m_picture;
};

} // namespace quorvane::test

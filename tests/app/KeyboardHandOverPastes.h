// Where each paste lands: a pick from the picker, a quick tap of Ctrl+V, a
// board key and a step of the paste queue, with the user typing in the
// xterm, in a foreign Qt line edit, or in a field of the board panel (Add
// Text, a row's in-place editor, a row's label editor). The content
// arrives where the user types and nowhere else: a board key goes to the
// program the user works in even while a field of the panel has the
// keyboard. A pick whose window went away meanwhile is typed nowhere: the
// item stays on the clipboard and a notice says so. The cases are run in
// two files, side by side.
#pragma once
#include "app/PasteQueue.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/BoardLabelEditor.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/ui/BoardItemListView.h"
#include "ui/LineClampedLabel.h"
#include "ui/Toast.h"

#include <QLineEdit>

// Last: it brings Xlib's macros.
#include "KeyboardHandOver.h"

namespace quorvane::test {

inline const QString kPicked = QStringLiteral("picked words");
inline const QString kOnClipboard = QStringLiteral("tapped words");
inline const QString kBoardItem = QStringLiteral("[board one]");
inline const QString kQueued = QStringLiteral("[queued one]");

// The ways content is pasted.
enum class Paste { pick, tap, boardKey, queueStep };

inline const char* pasteName(Paste paste)
{
    switch (paste) {
    case Paste::pick:
        return "a pick";
    case Paste::tap:
        return "a tap of Ctrl+V";
    case Paste::boardKey:
        return "a board key";
    case Paste::queueStep:
        return "a queue step";
    }
    return "";
}

// Where the content went: each place that got any of it, with what.
struct Landing {
    QByteArray xterm;
    QString lineEdit;
    QString panelField;
    bool operator==(const Landing&) const = default;
};

inline std::string describe(const Landing& landing)
{
    QStringList parts;
    if (!landing.xterm.isEmpty())
        parts.append(QStringLiteral("xterm got \"%1\"").arg(QString::fromLatin1(landing.xterm.toHex(' '))));
    if (!landing.lineEdit.isEmpty())
        parts.append(QStringLiteral("line edit got \"%1\"").arg(landing.lineEdit));
    if (!landing.panelField.isEmpty())
        parts.append(QStringLiteral("panel field got \"%1\"").arg(landing.panelField));
    return parts.isEmpty() ? std::string("nothing anywhere") : parts.join(QStringLiteral(", ")).toStdString();
}

class PastesHandOverTest : public KeyboardHandOverTest {
protected:
    void SetUp() override
    {
        KeyboardHandOverTest::SetUp();
        if (HasFatalFailure())
            return;
        defaults.set(BoardItemListView::hintSeenKey, true);
        app->clipboardManager()->setItems({ClipboardItem::makeText(kPicked), image});
        // A toast that stays long enough to be seen by a test that polls.
        Toast::Timings longer;
        longer.visibleMs = 60000;
        Toast::shared().setTimings(longer, Toast::Style::checkmark);
        Toast::shared().setTimings(longer, Toast::Style::problem);
        lineEdit = std::make_unique<PasteTarget>();
        ASSERT_TRUE(lineEdit->waitForLine(QStringLiteral("ready")));
        ASSERT_TRUE(waitUntil([&] { return !lineEditWindow().isEmpty(); }));
        m_board.name = QStringLiteral("Snippets");
        BoardItem item;
        item.content = item.label = kBoardItem;
        m_board.items = {item};
        BoardItem second;
        second.content = second.label = QStringLiteral("second item");
        m_board.items.append(second);
    }

    void TearDown() override
    {
        if (app && PasteQueue::shared().isActive())
            PasteQueue::shared().stop();
        KeyboardHandOverTest::TearDown();
        lineEdit.reset();
    }

    QString markerSeenElsewhere() override
    {
        return lineEdit && lineEdit->text().contains(QString::fromLatin1(kMarker)) ? QStringLiteral("line edit")
                                                                                   : QString();
    }

    bool watchesElsewhere(quint64 window) override
    {
        const QByteArray own = lineEditWindow();
        return !own.isEmpty() && isWithin(window, own.toULongLong());
    }

    QByteArray lineEditWindow()
    {
        int rc = -1;
        const QByteArray out = runTool(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--pid"),
                                        QString::number(lineEdit->pid())},
                                       &rc);
        return rc == 0 ? out.split('\n').value(0).trimmed() : QByteArray();
    }
    bool activateLineEdit()
    {
        const QByteArray window = lineEditWindow();
        if (window.isEmpty())
            return false;
        return giveWindowTheKeyboard(window.toULongLong(), [&] { return isWithin(focusedWindow(), window.toULongLong()); });
    }
    // The line edit emptied, with the keyboard.
    bool clearLineEdit()
    {
        if (!activateLineEdit())
            return false;
        if (lineEdit->text().isEmpty())
            return true;
        pressKey(QStringLiteral("ctrl+a"));
        pressKey(QStringLiteral("BackSpace"));
        return lineEdit->waitForText(QString());
    }
    // What the line edit got since it was emptied, up to a sentinel typed
    // now: nothing there can come after it.
    QString lineEditGotMeanwhile()
    {
        if (!activateLineEdit())
            return QStringLiteral("(the line edit could not be brought back)");
        const QString before = lineEdit->text();
        xdotool({QStringLiteral("type"), QString::fromLatin1(kSentinel)});
        // Keys still on their way when `before` was read arrive ahead of
        // the sentinel, so the wait is for the sentinel last, not for the
        // text read then plus it.
        const QString sentinel = QString::fromLatin1(kSentinel);
        waitUntil([&] {
            const QString now = lineEdit->text();
            return now.size() > before.size() && now.endsWith(sentinel);
        });
        const QString text = lineEdit->text();
        return text.left(text.size() - int(kSentinel.size()));
    }

    void openPanel()
    {
        app->openBoard(m_board);
        ASSERT_TRUE(waitUntil([&] { return panel() && panel()->isVisible() && panelView(); }));
        ASSERT_TRUE(waitUntil([&] { return panel()->windowHandle() && panel()->windowHandle()->isExposed(); }));
        ASSERT_TRUE(waitForWindowManager());
    }

    void putAwayMore() override
    {
        if (PasteQueue::shared().isActive())
            PasteQueue::shared().stop();
        if (!panelView())
            return;
        if (AddTextDialog* addText = panelView()->addTextDialog(); addText && addText->isOpen())
            addText->dismiss();
        if (BoardLabelEditor* label = panelView()->labelEditor(); label && label->isVisible())
            label->dismiss();
        for (BoardItemRow* row : panelView()->itemList()->rows())
            row->cancelInlineEdit();
    }

    BoardItemRow* row(int index) const { return panelView()->itemList()->rows().value(index); }
    bool panelHasKeyboardIn(const QWidget* field) const
    {
        return field && field->isVisible() && field->hasFocus() && panel()->isActiveWindow() && hasKeyboard(panel());
    }

    // The panel fields a case types in: how it takes the keyboard, and
    // what it holds.
    struct PanelField {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> field;
        std::function<QString()> text;
    };
    QList<PanelField> panelFields()
    {
        return {
            {"Add Text",
             [this] { click(findNamed(panel(), QStringLiteral("Add Text"))); },
             [this] { return panelView()->addTextDialog()->isShowing() ? panelView()->addTextDialog()->editor() : nullptr; },
             [this] { return panelView()->addTextDialog()->text(); }},
            {"a row's in-place editor",
             [this] {
                 BoardItemRow* target = row(1);
                 QWidget* text = nullptr;
                 for (LineClampedLabel* label : target->findChildren<LineClampedLabel*>())
                     if (label->text() == target->item().content)
                         text = label;
                 ASSERT_TRUE(text);
                 pointerTo(centreOf(text));
                 xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                          QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
             },
             [this] { return row(1) ? static_cast<QWidget*>(row(1)->inlineEditor()) : nullptr; },
             [this] {
                 return row(1) && row(1)->inlineEditor() ? row(1)->inlineEditor()->draft().remove(QStringLiteral("second item"))
                                                         : QString();
             }},
            {"a row's label editor",
             [this] {
                 clickAt(centreOf(row(0)), 3);
                 waitUntil([] { return menuEntry(openMenu(), QStringLiteral("Add label\u2026")) != nullptr; });
                 clickMenuEntry(openMenu(), QStringLiteral("Add label\u2026"));
             },
             [this] {
                 BoardLabelEditor* editor = panelView()->labelEditor();
                 return editor && editor->isVisible() ? static_cast<QWidget*>(editor->field()) : nullptr;
             },
             [this] { return panelView()->labelEditor()->field()->text(); }},
        };
    }

    // Puts the content for `paste` in place: the clipboard for a tap, the
    // queue, the open board.
    void prepare(Paste paste)
    {
        switch (paste) {
        case Paste::pick:
            break;
        case Paste::tap:
            app->clipboardManager()->paste(ClipboardItem::makeText(kOnClipboard));
            break;
        case Paste::boardKey:
            break;
        case Paste::queueStep:
            PasteQueue::shared().start({ClipboardItem::makeText(kQueued), ClipboardItem::makeText(QStringLiteral("[queued two]"))});
            break;
        }
    }

    // The user pastes where the keyboard is now.
    void perform(Paste paste)
    {
        switch (paste) {
        case Paste::pick:
            xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
            waitUntil([&] { return pickerShows(); });
            xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
            waitUntil([&] { return pickerShows() && hasKeyboard(pickerWindow()); });
            pressKey(QStringLiteral("1"));
            break;
        case Paste::tap:
        case Paste::queueStep:
            pressKey(QStringLiteral("ctrl+v"));
            break;
        case Paste::boardKey:
            pressKey(QStringLiteral("super+alt+1"));
            break;
        }
    }

    static QString content(Paste paste)
    {
        switch (paste) {
        case Paste::pick:
            return kPicked;
        case Paste::tap:
            return kOnClipboard;
        case Paste::boardKey:
            return kBoardItem;
        case Paste::queueStep:
            return kQueued;
        }
        return {};
    }

    // Waits until `paste`'s content (or, in the xterm, `xtermBytes`) shows
    // anywhere, then reads what every place got.
    Landing land(Paste paste, const QByteArray& xtermBytes, const std::function<QString()>& fieldText)
    {
        return land(content(paste), xtermBytes, fieldText);
    }
    Landing land(const QString& wanted, const QByteArray& xtermBytes, const std::function<QString()>& fieldText)
    {
        // From the last checkpoint: the paste may have come before this
        // looks.
        const qsizetype xtermFrom = m_checkpoint;
        waitUntil([&] {
            return xterm->bytes().mid(xtermFrom).contains(xtermBytes) || lineEdit->text().contains(wanted)
                   || (fieldText && fieldText().contains(wanted));
        });
        waitPastPostedEvents();
        Landing landing;
        landing.panelField = fieldText ? fieldText() : QString();
        putAway();
        landing.xterm = xtermGotMeanwhile();
        landing.lineEdit = lineEditGotMeanwhile();
        return landing;
    }

    void expectLanding(const std::string& name, const Landing& landing, const Landing& expected)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(describe(landing), describe(expected));
        reportCase(name, (landing == expected ? "ok: " : "FAILS: ") + describe(landing)
                             + (landing == expected ? std::string() : ", wanted " + describe(expected)));
    }

    std::unique_ptr<PasteTarget> lineEdit;
    Board m_board;
};

} // namespace quorvane::test

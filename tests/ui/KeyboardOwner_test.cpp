// The one owner of the keyboard, offscreen with a fake display server: the
// stack of who holds the keyboard, what a window going hands it to, where
// typing goes, and a hand-over the window manager drops, asked again until
// the server says it landed or given up and logged. (Its work between real
// windows is tried on X11: tests/app/KeyboardHandOver*_x11test.)
#include "TestEnvironment.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakeWindowFocusOffers.h"
#include "ui/KeyboardOwner.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace quorvane;
using namespace quorvane::test;

namespace {

using Kind = KeyboardOwner::Place::Kind;

FrontApp program(quint64 windowId, const QString& wmClass = QStringLiteral("XTerm"))
{
    FrontApp app;
    app.windowId = windowId;
    app.bundleId = wmClass;
    app.name = wmClass;
    return app;
}

// A window of ours with a text field and a button.
struct OwnWindow {
    explicit OwnWindow(const QString& title)
    {
        window.setWindowTitle(title);
        auto* column = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        button = new QPushButton(QStringLiteral("OK"), &window);
        column->addWidget(field);
        column->addWidget(button);
        window.resize(200, 80);
    }
    QWidget window;
    QLineEdit* field;
    QPushButton* button;
};

class KeyboardOwnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user types in an xterm, which the server names active.
        front.addWindow(xterm);
        front.addWindow(editor);
        front.setFrontmost(xterm);
        front.recordForeignActivation(1, xterm);
        owner = std::make_unique<KeyboardOwner>(&front);
        owner->setTimings({10, 40, 2000});
        owner->setLog([this](const QString& event, const QMap<QString, QString>& details) {
            logged.append(event + QLatin1Char(' ') + details.value(QStringLiteral("outcome")) + QLatin1Char(' ')
                          + details.value(QStringLiteral("retries")));
        });
    }
    void TearDown() override { owner.reset(); }

    // Our window is shown and takes the keyboard, with `field` focused.
    void show(OwnWindow& own, QWidget* field = nullptr)
    {
        own.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&own.window, patienceMs));
        // A window the server knows, which an activation can reach.
        front.addWindow(program(quint64(own.window.winId()), QStringLiteral("Quorvane")));
        ownWindowIds.insert(quint64(own.window.winId()));
        owner->take(&own.window, field);
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == own.window.windowHandle(); }));
        // Offscreen, Qt keeps a hidden window as its focus window: shown
        // again, it is not told it is active again.
        if (QApplication::activeWindow() != &own.window)
            QApplication::setActiveWindow(&own.window);
    }
    // The next activations the server follows, as a window manager would.
    void serverFollowsActivations() { front.setActiveWindow(front.frontmost()->windowId); }
    // The activations asked of the server for other programs' windows. A
    // window of ours is asked for again whenever a check comes before Qt
    // has moved its focus, which on a loaded machine it may.
    QList<quint64> programActivations() const
    {
        QList<quint64> programs = front.activations();
        programs.removeIf([this](quint64 window) { return ownWindowIds.contains(window); });
        return programs;
    }
    // A window of ours just went: while the hand-over is on, only its
    // checks ask the server where the keyboard is, so the next question is
    // the first check.
    bool waitForFirstCheck()
    {
        const int reads = front.activeWindowReads();
        return waitUntil([&] { return front.activeWindowReads() > reads; });
    }

    FrontApp xterm = program(100);
    FrontApp editor = program(200, QStringLiteral("Mousepad"));
    FakeFrontApplication front;
    std::unique_ptr<KeyboardOwner> owner;
    QStringList logged;
    QSet<quint64> ownWindowIds;
};

TEST_F(KeyboardOwnerTest, AWindowThatGoesHandsTheKeyboardToWhatLiesBeneathIt)
{
    OwnWindow picker(QStringLiteral("picker"));
    OwnWindow preview(QStringLiteral("preview"));
    show(picker, picker.field);
    EXPECT_EQ(owner->userProgram()->windowId, xterm.windowId) << "the program the user came from is noted";
    show(preview);
    EXPECT_EQ(owner->holder(), &preview.window);
    EXPECT_TRUE(owner->isOver(&preview.window, &picker.window));

    // However it goes, the window beneath gets the keyboard, with its field.
    const QList<std::pair<const char*, std::function<void(QWidget&)>>> goings = {
        {"hidden", [](QWidget& w) { w.hide(); }},
        {"closed", [](QWidget& w) { w.close(); }},
    };
    for (const auto& [name, go] : goings) {
        SCOPED_TRACE(name);
        show(preview);
        go(preview.window);
        EXPECT_EQ(owner->holder(), &picker.window);
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &picker.window; }));
        EXPECT_TRUE(waitUntil([&] { return picker.field->hasFocus(); }));
        EXPECT_TRUE(programActivations().isEmpty()) << "no program was asked to take the keyboard";
    }

    // The last of ours goes: the program the user came from gets it back.
    picker.window.hide();
    EXPECT_EQ(owner->holder(), nullptr);
    EXPECT_EQ(programActivations(), QList<quint64>{xterm.windowId});
}

TEST_F(KeyboardOwnerTest, AWindowGoingFromBelowTheTopLeavesTheKeyboardWhereItIs)
{
    OwnWindow panel(QStringLiteral("panel"));
    OwnWindow picker(QStringLiteral("picker"));
    show(panel, panel.field);
    show(picker);
    panel.window.hide();
    EXPECT_EQ(owner->holder(), &picker.window);
    EXPECT_TRUE(waitPastPostedEvents());
    EXPECT_EQ(QApplication::activeWindow(), &picker.window);
    EXPECT_TRUE(programActivations().isEmpty());
}

TEST_F(KeyboardOwnerTest, AProgramTheUserClickedKeepsTheKeyboardButNotOneTheManagerFellBackOn)
{
    OwnWindow picker(QStringLiteral("picker"));
    OwnWindow preview(QStringLiteral("preview"));
    // The manager put the keyboard into the editor as the picker went:
    // nobody chose the editor, the xterm beneath gets the keyboard.
    show(picker);
    serverFollowsActivations();
    front.setFrontmost(editor);
    front.setActiveWindow(editor.windowId);
    picker.window.hide();
    EXPECT_EQ(programActivations(), QList<quint64>{xterm.windowId});
    EXPECT_TRUE(waitUntil([&] { return !owner->isHandingOver(); }));

    // A click into the editor closes the picker and its preview: the
    // editor keeps the keyboard, and the xterm is not brought back over it.
    show(picker);
    show(preview);
    front.setFrontmost(editor);
    front.setActiveWindow(editor.windowId);
    const QList<quint64> before = programActivations();
    owner->userWentElsewhere();
    picker.window.hide();
    preview.window.hide();
    EXPECT_EQ(programActivations(), before);
    EXPECT_EQ(owner->userProgram()->windowId, editor.windowId);
    EXPECT_EQ(owner->whereTyping().kind, Kind::program);
}

TEST_F(KeyboardOwnerTest, AModalWindowTakesTheKeyboardAsItShowsAndGivesItBack)
{
    OwnWindow picker(QStringLiteral("picker"));
    show(picker, picker.field);
    QDialog dialog;
    dialog.setModal(true);
    dialog.show(); // as exec() shows it
    EXPECT_EQ(owner->holder(), &dialog);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &dialog; }));
    dialog.reject();
    EXPECT_EQ(owner->holder(), &picker.window);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &picker.window && picker.field->hasFocus(); }));
}

// The user leaves a window of ours for a program, and at once a window of
// ours opens over it (a form opened from the tray, say). Qt tells of the
// keyboard leaving the first a moment late, and a manager that gives new
// windows the keyboard may give it the new one before it is taken: the
// program is still the one beneath, and the window left is not.
TEST_F(KeyboardOwnerTest, AWindowLeftForAProgramIsNotBeneathTheNextOneOpened)
{
    OwnWindow settings(QStringLiteral("settings"));
    OwnWindow form(QStringLiteral("form"));
    show(settings);
    serverFollowsActivations();
    front.setActiveWindow(quint64(settings.window.winId()));
    ASSERT_TRUE(waitUntil([&] { return !owner->isHandingOver(); }));
    front.setFrontmost(xterm);
    front.setActiveWindow(xterm.windowId); // Qt has not said so yet
    ASSERT_EQ(QApplication::activeWindow(), &settings.window);

    const quint64 formId = quint64(form.window.winId());
    front.addWindow(program(formId, QStringLiteral("Quorvane")));
    form.window.show();
    front.setActiveWindow(formId); // the manager's doing, as it maps it
    owner->take(&form.window);
    EXPECT_FALSE(owner->isOver(&form.window, &settings.window));
    EXPECT_EQ(owner->userProgram()->windowId, xterm.windowId);

    const QList<quint64> before = programActivations();
    form.window.hide();
    EXPECT_EQ(owner->holder(), nullptr);
    EXPECT_EQ(programActivations().mid(before.size()), QList<quint64>{xterm.windowId})
        << "the program gets the keyboard back, not the window the user left";
}

TEST_F(KeyboardOwnerTest, TypingGoesToTheFieldOfOursOnTopElseToTheProgram)
{
    OwnWindow panel(QStringLiteral("panel"));
    OwnWindow picker(QStringLiteral("picker"));
    EXPECT_EQ(owner->whereTyping().kind, Kind::nowhere) << "no program noted yet";
    show(panel, panel.field);
    show(picker);

    // What lay beneath the picker when it opened: the panel's field.
    KeyboardOwner::Place beneath = owner->whereTypingBeneath(&picker.window);
    EXPECT_EQ(beneath.kind, Kind::ownField);
    EXPECT_EQ(beneath.widget, panel.field);
    // A window without a field that takes a paste.
    picker.field->setReadOnly(true);
    picker.field->setFocus();
    EXPECT_EQ(owner->whereTyping().kind, Kind::ownWindow);
    // Passing over the panel and the picker: the program.
    picker.window.hide();
    const KeyboardOwner::Place past = owner->whereTyping(&panel.window);
    EXPECT_EQ(past.kind, Kind::program);
    EXPECT_EQ(past.program->windowId, xterm.windowId);

    // The program's window goes: nothing to type into.
    panel.window.hide();
    front.removeWindow(xterm.windowId);
    const KeyboardOwner::Place gone = owner->whereTyping();
    EXPECT_EQ(gone.kind, Kind::programGone);
    EXPECT_EQ(gone.program->windowId, xterm.windowId);
}

TEST_F(KeyboardOwnerTest, AHandOverTheWindowManagerDropsIsAskedAgainUntilItLands)
{
    OwnWindow picker(QStringLiteral("picker"));
    show(picker);
    serverFollowsActivations();
    front.setActiveWindow(quint64(picker.window.winId()));
    front.dropActivations(3);
    picker.window.hide();
    ASSERT_TRUE(waitUntil([&] { return front.activeWindow() == xterm.windowId; }));
    EXPECT_EQ(programActivations(), QList<quint64>(4, xterm.windowId));
    EXPECT_TRUE(waitUntil([&] { return !owner->isHandingOver(); }));
    EXPECT_EQ(logged, QStringList{QStringLiteral("KEYBOARD_HANDOVER taken 3")});

    // Dropped for good: given up, and said so.
    show(picker);
    front.setActiveWindow(quint64(picker.window.winId()));
    front.dropActivations(1000);
    owner->setTimings({10, 20, 200});
    picker.window.hide();
    ASSERT_TRUE(waitUntil([&] { return !owner->isHandingOver(); }));
    EXPECT_EQ(logged.last().section(QLatin1Char(' '), 0, 1), QStringLiteral("KEYBOARD_HANDOVER not-taken"));
    EXPECT_GT(logged.last().section(QLatin1Char(' '), 2).toInt(), 2);
}

// The manager may put the keyboard on another window a moment after the
// one beneath got it back: that is no choice of the user's, and it is
// asked for again.
TEST_F(KeyboardOwnerTest, AFallbackJustAfterTheHandOverLandedIsUndone)
{
    OwnWindow picker(QStringLiteral("picker"));
    OwnWindow preview(QStringLiteral("preview"));
    owner->setTimings({10, 40, 2000, 1000});
    show(picker);
    show(preview);
    serverFollowsActivations();
    const quint64 pickerId = quint64(picker.window.winId());
    front.setActiveWindow(pickerId);
    preview.window.hide();
    // The first check finds the picker holding the keyboard; then the
    // manager falls back on the xterm.
    ASSERT_TRUE(waitForFirstCheck());
    front.setActiveWindow(xterm.windowId);
    ASSERT_TRUE(waitUntil([&] { return front.activeWindow() == pickerId; }))
        << "the picker was not asked for again";
    EXPECT_TRUE(waitUntil([&] { return !owner->isHandingOver(); }));
    EXPECT_EQ(owner->holder(), &picker.window);
}

// Once the program beneath held the keyboard, the user moving on to
// another program right away (Alt+Tab, a pager) is the user's choice: the
// program is not brought back over it.
TEST_F(KeyboardOwnerTest, AProgramTheUserMovesToJustAfterTheHandOverLandedKeepsTheKeyboard)
{
    OwnWindow picker(QStringLiteral("picker"));
    owner->setTimings({10, 40, 2000, 1000});
    show(picker);
    serverFollowsActivations();
    front.setActiveWindow(quint64(picker.window.winId()));
    picker.window.hide();
    ASSERT_EQ(programActivations(), QList<quint64>{xterm.windowId});
    ASSERT_EQ(front.activeWindow(), xterm.windowId);
    // The first check finds the xterm holding the keyboard; then the user
    // moves to the editor.
    ASSERT_TRUE(waitForFirstCheck());
    front.setFrontmost(editor);
    front.setActiveWindow(editor.windowId);
    EXPECT_TRUE(waitUntil([&] { return !owner->isHandingOver(); }));
    EXPECT_EQ(programActivations(), QList<quint64>{xterm.windowId}) << "the xterm was brought back";
    EXPECT_EQ(front.activeWindow(), editor.windowId);
    EXPECT_EQ(owner->userProgram()->windowId, editor.windowId);
    EXPECT_EQ(owner->userProgram()->bundleId, editor.bundleId);
}

TEST_F(KeyboardOwnerTest, APasteWaitsUntilTheProgramHoldsTheKeyboard)
{
    serverFollowsActivations();
    OwnWindow panel(QStringLiteral("panel"));
    show(panel, panel.field);
    front.setActiveWindow(quint64(panel.window.winId()));
    front.dropActivations(2);

    QList<bool> told;
    owner->whenProgramHolds(xterm, [&](bool holds) { told.append(holds); });
    EXPECT_TRUE(told.isEmpty()) << "not before the xterm holds the keyboard";
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QList<bool>{true});
    EXPECT_EQ(front.activeWindow(), xterm.windowId);
    EXPECT_EQ(owner->holder(), nullptr) << "the panel holds the keyboard no more";

    // A window that has gone never gets it.
    front.removeWindow(editor.windowId);
    owner->whenProgramHolds(editor, [&](bool holds) { told.append(holds); });
    EXPECT_EQ(told, (QList<bool>{true, false}));
}

TEST_F(KeyboardOwnerTest, TheManagersFallbackOnAWindowThatRefusesTheKeyboardIsPassedOn)
{
    FakeWindowFocusOffers offers;
    owner->setFocusOffers(&offers);
    QWidget panel(nullptr, Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, patienceMs));
    offers.fallBack(quint64(panel.winId()) + 1); // no window of ours
    EXPECT_TRUE(programActivations().isEmpty());
    offers.fallBack(quint64(panel.winId()));
    EXPECT_EQ(programActivations(), QList<quint64>{xterm.windowId});

    // While a window of ours holds the keyboard, that one gets it back.
    OwnWindow settings(QStringLiteral("settings"));
    show(settings, settings.field);
    const QList<quint64> before = programActivations();
    offers.fallBack(quint64(panel.winId()));
    EXPECT_EQ(owner->holder(), &settings.window);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &settings.window && settings.field->hasFocus(); }));
    EXPECT_EQ(programActivations(), before);
}

} // namespace

// Each paste where the user types in a foreign window (the xterm, a Qt
// line edit), and a pick for a window that went meanwhile.
#include "KeyboardHandOverPastes.h"
// (Already read by the header above; named here so that the build gives
// this file a unit of its own, away from Xlib's macros.)
#include "KeyboardHandOver.h"

#include <QProcess>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class KeyboardHandOverPastes : public PastesHandOverTest {};

// The xterm and the line edit: every paste lands there, and only there.
TEST_F(KeyboardHandOverPastes, EveryPasteLandsInTheForeignWindowTheUserTypesIn)
{
    openPanel(); // board keys need an open board; the panel never takes the keyboard
    for (const Paste paste : {Paste::pick, Paste::tap, Paste::boardKey, Paste::queueStep}) {
        {
            const std::string name = std::string(pasteName(paste)) + " in the xterm";
            ASSERT_TRUE(clearLineEdit());
            ASSERT_TRUE(xterm->activate());
            xtermGotMeanwhile();
            prepare(paste);
            perform(paste);
            // In a terminal the user's own tap is the terminal's ^V.
            const QByteArray bytes = paste == Paste::tap ? QByteArray("\x16") : content(paste).toLatin1();
            expectLanding(name, land(paste, bytes, {}), {bytes, {}, {}});
        }
        {
            const std::string name = std::string(pasteName(paste)) + " in a Qt line edit";
            ASSERT_TRUE(clearLineEdit());
            xtermGotMeanwhile();
            ASSERT_TRUE(activateLineEdit());
            prepare(paste);
            perform(paste);
            expectLanding(name, land(paste, content(paste).toLatin1(), {}), {{}, content(paste), {}});
        }
    }
}

// The window the picker was opened over closes before the pick: nothing is
// typed anywhere, the item waits on the clipboard, and a notice says so.
TEST_F(KeyboardHandOverPastes, APickForAWindowGoneMeanwhileIsTypedNowhere)
{
    const std::string name = "a pick for a window gone meanwhile";
    xtermGotMeanwhile();
    auto gone = std::make_unique<PasteTarget>();
    ASSERT_TRUE(gone->waitForLine(QStringLiteral("ready")));
    const qint64 gonePid = gone->pid();
    ASSERT_TRUE(waitUntil([&] { return front.frontmost() && front.frontmost()->pid == gonePid; }));
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(waitUntil([&] { return pickerShows(); }));
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(waitUntil([&] { return hasKeyboard(pickerWindow()); }));
    ASSERT_TRUE(picker()->previousApp() && picker()->previousApp()->pid == gonePid);
    gone.reset();
    pressKey(QStringLiteral("1"));

    bool noticed = false;
    const auto noticeShown = [&] {
        QWidget* toast = Toast::shared().shownWindow();
        noticed = noticed || !notices.isEmpty() || (toast && toast->isVisible());
        return noticed;
    };
    // The pick is made, and its paste would be due by now: either it was
    // typed somewhere, or the notice came.
    waitUntil([&] {
        return noticeShown() || xterm->bytes().mid(m_checkpoint).contains(kPicked.toLatin1())
               || lineEdit->text().contains(kPicked);
    });
    waitPastTimers(300 + 100);
    noticeShown();
    putAway();
    Landing landing;
    landing.xterm = xtermGotMeanwhile();
    landing.lineEdit = lineEditGotMeanwhile();
    // Read while this process goes on serving the clipboard it owns.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    waitUntil([&] { return xclip.state() == QProcess::NotRunning; });
    const QByteArray onClipboard = xclip.readAllStandardOutput();
    expectLanding(name, landing, {});
    EXPECT_EQ(onClipboard, kPicked.toUtf8());
    EXPECT_TRUE(noticed) << "no notice told the user";
    if (!noticed)
        reportCase(name + " (notice)", "FAILS: no notice");
}

} // namespace

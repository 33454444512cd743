// Whether the desktop has its animations turned off, read from KDE's and
// GTK's own settings files, the user's folder before the system's, and from
// GNOME's setting where it can be read, asked through its program without
// waiting for it.
#include "platform/DesktopAnimations.h"
#include "platform/GnomeAnimationsSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestEnvironment.h"

using namespace quorvane;

namespace {

// Checks two ways of learning that animations are off: settings files, read on the spot, and
// GNOME's setting, which answers through a callback. The file cases write a small folder tree and
// compare turnedOffInFiles() with the expected flag. GNOME's side is taken in steps: a fixed
// answer passed through askGnome(), the parsing of printed text, and a script run as a real
// program by ask(). The tests of ask() first check that nothing has answered when it returns, then
// wait for the callback.
struct File {
    const char* folder; // "user" or "system"
    const char* path;
    const char* text;
};

struct Case {
    const char* name;
    QList<File> files;
    bool off;
};

// GNOME's setting as a fixed answer, given at once.
DesktopAnimations::GnomeSetting gnomeSays(std::optional<bool> value)
{
    // `done` is called before this function returns, which gnomeAnswer() counts on.
    return [value](const std::function<void(std::optional<bool>)>& done) { done(value); };
}
const DesktopAnimations::GnomeSetting noGnome = gnomeSays(std::nullopt);

// What askGnome() answers, or none when it has not answered.
std::optional<bool> gnomeAnswer(const DesktopAnimations& animations)
{
    std::optional<bool> answer;
    // The callback writes to a local variable, so a GnomeSetting used here must answer at once or
    // not at all. No answer leaves nullopt, which differs from an answer of false.
    animations.askGnome([&](bool off) { answer = off; });
    return answer;
}

class DesktopAnimationsCases : public ::testing::TestWithParam<Case> {};

TEST_P(DesktopAnimationsCases, ReadsTheDesktopsSetting)
{
    QTemporaryDir root;
    const QString user = root.filePath(QStringLiteral("user"));
    const QString system = root.filePath(QStringLiteral("system"));
    for (const File& file : GetParam().files) {
        const QString path = QDir(QLatin1String(file.folder) == QLatin1String("user") ? user : system)
                                 .filePath(QString::fromLatin1(file.path));
        // Makes the missing parents too, such as user/gtk-3.0, without which open() would fail. A
        // case without files leaves both folders missing.
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The file is closed at the end of each turn of the loop, so its text is on disk before
        // the settings are read.
        out.write(file.text);
    }
    // The order of the list decides: with a factor of 1 in the user's kdeglobals and 0 in the
    // system's, the 1 wins and animations stay on.
    EXPECT_EQ(DesktopAnimations({user, system}, noGnome).turnedOffInFiles(), GetParam().off) << GetParam().name;
}

// A test name may not hold spaces, so the index makes it: "KDE instant" runs as case1, and its
// readable name shows up in the failure message.
INSTANTIATE_TEST_SUITE_P(
    Settings, DesktopAnimationsCases,
    ::testing::Values(
        Case{"nothing set", {}, false},
        Case{"KDE instant", {{"user", "kdeglobals", "[KDE]\nAnimationDurationFactor=0\n"}}, true},
        Case{"KDE slower", {{"user", "kdeglobals", "[KDE]\nAnimationDurationFactor=2\n"}}, false},
        Case{"KDE other keys only", {{"user", "kdeglobals", "[General]\nColorScheme=Breeze\n"}}, false},
        Case{"GTK 3 off", {{"user", "gtk-3.0/settings.ini", "[Settings]\ngtk-enable-animations=false\n"}}, true},
        Case{"GTK 4 off as 0", {{"user", "gtk-4.0/settings.ini", "[Settings]\ngtk-enable-animations=0\n"}}, true},
        Case{"GTK on", {{"user", "gtk-3.0/settings.ini", "[Settings]\ngtk-enable-animations=true\n"}}, false},
        Case{"the system's setting when the user has none",
             {{"system", "gtk-3.0/settings.ini", "[Settings]\ngtk-enable-animations=false\n"}}, true},
        Case{"the user's setting over the system's",
             {{"user", "kdeglobals", "[KDE]\nAnimationDurationFactor=1\n"},
              {"system", "kdeglobals", "[KDE]\nAnimationDurationFactor=0\n"}},
             false}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST(DesktopAnimations, GnomesSettingTurnsAnimationsOffOnlyWhenItSaysFalse)
{
    QTemporaryDir empty;
    const QStringList dirs{empty.path()};
    // The answer is "off", the reverse of GNOME's value: false gives true, true gives false, and
    // an unknown value gives false. An empty optional equals neither, so these lines also show
    // that the callback ran.
    EXPECT_EQ(gnomeAnswer(DesktopAnimations(dirs, gnomeSays(false))), true);
    EXPECT_EQ(gnomeAnswer(DesktopAnimations(dirs, gnomeSays(true))), false);
    EXPECT_EQ(gnomeAnswer(DesktopAnimations(dirs, noGnome)), false);
    // The files never wait for GNOME, which is asked only when asked for.
    bool asked = false;
    // Notes the question and drops the callback, like a program that has not answered yet.
    const DesktopAnimations lazy(dirs, [&](const std::function<void(std::optional<bool>)>&) { asked = true; });
    EXPECT_FALSE(lazy.turnedOffInFiles());
    EXPECT_FALSE(asked);
    EXPECT_EQ(gnomeAnswer(lazy), std::nullopt) << "answered before GNOME did";
    EXPECT_TRUE(asked);
}

TEST(GnomeAnimationsSetting, ReadsOnlyWhatGsettingsPrintsForABoolean)
{
    EXPECT_EQ(GnomeAnimationsSetting::parse("true\n"), true);
    EXPECT_EQ(GnomeAnimationsSetting::parse("false\n"), false);
    // Text that is no boolean must give nullopt and not false, since false would turn animations
    // off.
    EXPECT_EQ(GnomeAnimationsSetting::parse("No such schema \u201corg.gnome.desktop.interface\u201d\n"), std::nullopt);
    EXPECT_EQ(GnomeAnimationsSetting::parse(""), std::nullopt);
}

// A stand-in for gsettings: a script that prints `output` (after `delay`
// seconds) and ends with `status`.
QString fakeGsettings(const QTemporaryDir& dir, const QByteArray& output, int status, int delay = 0)
{
    const QString path = dir.filePath(QStringLiteral("gsettings"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\n");
    if (delay > 0)
        script.write("sleep " + QByteArray::number(delay) + "\n");
    // The output becomes printf's format inside single quotes, so the two characters \n in a case
    // come out as a line end. A quote or percent sign in a case would break the script.
    script.write("printf '" + output + "'\nexit " + QByteArray::number(status) + "\n");
    // Closing writes out the buffered text, and Linux may refuse to run a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

struct AskCase {
    const char* name;
    QByteArray output;
    int status;
    int delay;  // seconds before the program answers
    std::optional<bool> expected;
};

class GnomeAnimationsAsk : public ::testing::TestWithParam<AskCase> {};

TEST_P(GnomeAnimationsAsk, AnswersWithoutHoldingTheCaller)
{
    const AskCase& c = GetParam();
    QTemporaryDir dir;
    const QString program = fakeGsettings(dir, c.output, c.status, c.delay);
    ASSERT_FALSE(program.isEmpty());
    QObject context;
    int answers = 0;
    std::optional<bool> answer;
    // The delayed script sleeps 5 seconds against a deadline of 300 ms, so the deadline comes
    // first. The others get a minute, so that a slow machine does not fail them.
    GnomeAnimationsSetting::ask(
        &context,
        [&](std::optional<bool> value) {
            ++answers;
            answer = value;
        },
        program, /*timeoutMs=*/c.delay > 0 ? 300 : 60000);
    EXPECT_EQ(answers, 0) << "answered before the program ran";
    ASSERT_TRUE(test::waitUntil([&] { return answers > 0; })) << c.name;
    EXPECT_EQ(answer, c.expected) << c.name;
}

// The hanging program would print false in the end, so expecting nullopt shows that the deadline
// decided and not the output.
INSTANTIATE_TEST_SUITE_P(
    Programs, GnomeAnimationsAsk,
    ::testing::Values(AskCase{"off", "false\\n", 0, 0, false}, AskCase{"on", "true\\n", 0, 0, true},
                      AskCase{"no schema", "No such schema\\n", 1, 0, std::nullopt},
                      AskCase{"hangs past its deadline", "false\\n", 0, 5, std::nullopt}),
    [](const ::testing::TestParamInfo<AskCase>& info) { return "case" + std::to_string(info.index); });

TEST(GnomeAnimationsSetting, ADesktopWithoutTheProgramReadsAsNotKnown)
{
    QObject context;
    bool answered = false;
    // Starts as true so that the nullopt expected below can only have come from the callback.
    std::optional<bool> answer = true;
    GnomeAnimationsSetting::ask(
        &context,
        [&](std::optional<bool> value) {
            answered = true;
            answer = value;
        },
        QStringLiteral("quorvane-no-such-gsettings"));
    // A program that cannot be started is also reported later, not from within ask().
    EXPECT_FALSE(answered);
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));
    EXPECT_EQ(answer, std::nullopt);
}

} // namespace

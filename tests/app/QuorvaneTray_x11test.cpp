// The program in a desktop session with a tray, as a user meets it: its
// logo sits in the tray, either click on it opens the menu, and starting
// the program again (a click on its menu entry) shows the picker.
#include "ProgramUnderTest.h"
#include "TestEnvironment.h"
#include "ProgramFiles.h"
#include "XvfbServer.h"

#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>

using namespace quorvane::test;

namespace {


QString tool(const QString& program, const QStringList& args)
{
    return QString::fromUtf8(runTool(program, args));
}

QRect geometry(const QString& window)
{
    const QString out = tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window});
    static const QRegularExpression re(QStringLiteral("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(out);
    if (!m.hasMatch())
        return {};
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

// The windows of process `pid` that are on screen now.
QList<std::pair<QString, QRect>> visibleWindows(qint64 pid)
{
    QList<std::pair<QString, QRect>> out;
    const QString ids = tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                        QStringLiteral("--pid"), QString::number(pid)});
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.append({id, geometry(id)});
    return out;
}

// The tray icon is the program's one small window; the menu is a wide one.
std::optional<QRect> trayIcon(qint64 pid)
{
    for (const auto& [id, rect] : visibleWindows(pid))
        if (rect.isValid() && rect.width() <= 64 && rect.height() <= 64)
            return rect;
    return std::nullopt;
}

bool menuShown(qint64 pid)
{
    for (const auto& [id, rect] : visibleWindows(pid))
        if (rect.width() > 100 && rect.top() < 200)
            return true;
    return false;
}

void click(const QPoint& at, int button)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                        QStringLiteral("click"), QString::number(button)});
}

TEST(TrayFlow, EitherClickOpensTheMenuAndASecondStartShowsThePicker)
{
    ForeignClient trayer(QStringLiteral("trayer"),
                         {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                          QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("120"),
                          QStringLiteral("--heighttype"), QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("28")});
    ProgramUnderTest app;
    ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("] ACCESSIBILITY |")); }, 60000))
        << readLog().toStdString();

    std::optional<QRect> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon(app.pid())).has_value(); }, 60000)) << "no tray icon embedded";
    EXPECT_LT(icon->top(), 40) << "in trayer's panel at the top";

    for (const int button : {1, 3}) {
        SCOPED_TRACE(button);
        EXPECT_FALSE(menuShown(app.pid()));
        click(icon->center(), button);
        ASSERT_TRUE(waitUntil([&] { return menuShown(app.pid()); }, 60000));
        // Escape reaches the menu once it holds the keyboard, which it may
        // take only after it shows: pressed again until the menu is gone.
        ASSERT_TRUE(waitUntil([&] {
            runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            return waitUntil([&] { return !menuShown(app.pid()); }, 1000);
        }, 60000));
    }

    // A second start hands over and ends at once; the running one answers
    // with the picker, which carries the logo for window switchers.
    QProcess second;
    second.start(programBinary(), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("PICKER_OPEN")); }, 60000));
    QString picker;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& [id, rect] : visibleWindows(app.pid()))
            if (rect.width() > 300 && rect.height() > 200)
                picker = id;
        return !picker.isEmpty();
    }, 60000));
    EXPECT_EQ(tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), picker}).trimmed(), QStringLiteral("Quorvane"));
    const QString icons = tool(QStringLiteral("xprop"), {QStringLiteral("-id"), picker, QStringLiteral("_NET_WM_ICON")});
    EXPECT_TRUE(icons.contains(QStringLiteral("Icon (32 x 32)"))) << icons.left(200).toStdString();

    // Ended by the session (SIGTERM) with the picker open, it ends in order
    // rather than waiting to be killed.
    ::kill(pid_t(app.pid()), SIGTERM);
    EXPECT_TRUE(app.process().waitForFinished(60000)) << "the program went on after SIGTERM";
    EXPECT_TRUE(readLog().contains(QStringLiteral("APP_QUIT")));
}

} // namespace

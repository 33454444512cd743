// What opens over the board panel's rows (a row's in-place editor, label
// editor, menu and preview) and the Open sheet, each closed every way it
// closes, with the settings window open behind or not; and the panel's
// fields taking the keyboard back when clicked again.
#include "KeyboardHandOverBoardPanel.h"
// (Already read by the header above; named here so that the build gives
// this file a unit of its own, away from Xlib's macros.)
#include "KeyboardHandOver.h"

#include <QRegularExpression>

using namespace quorvane;
using namespace quorvane::test;

namespace {

const QStringList kRows = {
    QStringLiteral("a row's in-place editor"),
    QStringLiteral("a row's label editor"),
    QStringLiteral("a row's menu"),
    QStringLiteral("a row's preview"),
    QStringLiteral("the Open sheet"),
};

class KeyboardHandOverBoardPanelRows : public BoardPanelHandOverTest {};

TEST_F(KeyboardHandOverBoardPanelRows, WithoutTheSettingsWindow)
{
    runTables(false, kRows);
}

TEST_F(KeyboardHandOverBoardPanelRows, WithTheSettingsWindowOpenBehind)
{
    runTables(true, kRows);
}

// A field of the panel that the user left for the xterm takes the keyboard
// again when clicked, as the panel's search field does: typing goes on
// there, and the xterm, whose half-typed command Return would run, gets
// none of it.
TEST_F(KeyboardHandOverBoardPanelRows, AFieldClickedAgainAfterTheXtermTakesTheKeyboardBack)
{
    openPanel(true);
    struct Field {
        const char* name;
        std::function<void(Steps&)> open;
        std::function<QWidget*()> field;
    };
    const QList<Field> fields = {
        {"Add Text", [this](Steps& steps) { openAddText(steps); }, [this] { return addText()->editor(); }},
        {"a row's label editor",
         [this](Steps& steps) { chooseFromRowMenu(steps, 0, QStringLiteral("Add label\u2026")); },
         [this] { return panelView()->labelEditor() ? panelView()->labelEditor()->field() : nullptr; }},
    };
    for (const Field& f : fields) {
        const std::string name = std::string(f.name) + " clicked again after a click in the xterm";
        Steps steps;
        f.open(steps);
        steps.add(QStringLiteral("the field has the keyboard"), [&] { return panelHasKeyboardIn(f.field()); },
                 [] { xdotool({QStringLiteral("type"), QStringLiteral("hello")}); });
        steps.add(QStringLiteral("the xterm is clicked"), [] { return true; }, [this] {
            const QByteArray geometry = runTool(QStringLiteral("xdotool"),
                                                {QStringLiteral("getwindowgeometry"), QString::fromLatin1(xterm->window())});
            const auto match = QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(QString::fromUtf8(geometry));
            ASSERT_TRUE(match.hasMatch()) << geometry.constData();
            clickAt(QPoint(match.captured(1).toInt() + 40, match.captured(2).toInt() + 40));
        });
        steps.add(QStringLiteral("the xterm has the keyboard"), [this] { return xterm->focused(); },
                 [&] { click(f.field()); });
        runCase(name, steps, QStringLiteral("board panel / ") + (f.field() ? f.field()->accessibleName() : QString()));
    }
}

} // namespace

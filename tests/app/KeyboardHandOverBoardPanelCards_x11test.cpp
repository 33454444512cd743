// The board panel's cards and the windows they open (Add Text with its
// file dialog and alert, the Add Image/File dialog, the save card and the
// question before closing unsaved work) and the windows that open over
// the panel from elsewhere (the settings, the report form), each closed
// every way it closes, with the settings window open behind or not.
#include "KeyboardHandOverBoardPanel.h"
// (Already read by the header above; named here so that the build gives
// this file a unit of its own, away from Xlib's macros.)
#include "KeyboardHandOver.h"

#include <QRegularExpression>

using namespace quorvane;
using namespace quorvane::test;

namespace {

const QStringList kCards = {
    QStringLiteral("Add Text"),
    QStringLiteral("Add Text's Load from file\u2026 dialog"),
    QStringLiteral("the alert of a text file that cannot be read"),
    QStringLiteral("the Add Image/File dialog"),
    QStringLiteral("the settings over the panel"),
    QStringLiteral("the report form over the panel"),
    QStringLiteral("the save card"),
    QStringLiteral("the question before closing unsaved work"),
};

class KeyboardHandOverBoardPanelCards : public BoardPanelHandOverTest {};

TEST_F(KeyboardHandOverBoardPanelCards, WithoutTheSettingsWindow)
{
    runTables(false, kCards);
}

TEST_F(KeyboardHandOverBoardPanelCards, WithTheSettingsWindowOpenBehind)
{
    runTables(true, kCards);
}

} // namespace

// The title of the window a text was copied from, as the new item keeps it.
#include "QuietStoreTimings.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// One store serves all the cases: each gives the same window a new title, copies a new text and
// looks at the item that lands on top.
TEST(WindowTitleCapture, TitlesAreTrimmedCutToEightyCharactersAndBlankOnesDropped)
{
    QTemporaryDir dir;
    DiagnosticLogger::shared().setLogDirectory(dir.path());
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    ManualClock clock;
    front.setFrontmost(FrontApp{42, QStringLiteral("Text Editor"), QStringLiteral("TextEditor"),
                                QStringLiteral("texteditor"), 4242});
    // Declared after everything it points to, so it is destroyed first.
    ClipboardManager store(ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, dir.path(),
                                                      test::quietStoreTimings()});

    // Exactly eighty characters, so it must be kept whole.
    const QString eighty = QString(79, QLatin1Char('a')) + QStringLiteral("\u00e9");
    // "e" with a combining accent is one character: the cut never splits it.
    const QString decomposed = QString(79, QLatin1Char('b')) + QStringLiteral("e\u0301");
    struct Case {
        QString raw;
        std::optional<QString> kept;
    };
    // The blank before the eighty shows that trimming comes before the cut; otherwise it would use
    // up one place and the last letter would be lost. Line breaks inside a title stay.
    const Case cases[] = {
        {QStringLiteral("  notes.txt - Editor \n"), QStringLiteral("notes.txt - Editor")},
        {QStringLiteral("\tline one\nline two\r\n"), QStringLiteral("line one\nline two")},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral(" \n\t\r\n"), std::nullopt},
        {QString(), std::nullopt},
        {eighty, eighty},
        {QStringLiteral(" ") + eighty + QStringLiteral("tail past eighty"), eighty},
        {decomposed + QStringLiteral("x"), decomposed},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        // The title must be in place before the copy is checked; 42 is the id of the front window
        // set above.
        front.setWindowTitle(42, c.raw);
        PasteboardContents copy;
        copy.types = {QStringLiteral("text/plain")};
        copy.text = QStringLiteral("copy %1").arg(++n);
        pasteboard.simulateCopy(copy);
        store.checkClipboard();
        ASSERT_TRUE(test::waitUntil([&] { return !store.hasCapturesInProgress(); }));
        // Makes sure the title checked next belongs to this copy and not to the one before; the
        // running number keeps the texts distinct.
        ASSERT_EQ(store.items().first().content, *copy.text);
        EXPECT_EQ(store.items().first().sourceWindowTitle, c.kept);
    }
}

} // namespace

// The program's file dialogs: Qt's own, the topmost of our windows while
// they run, starting in the folder last chosen from (else the home
// folder), their name filters matching in any letter case.
#include "ui/FileChooser.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

using namespace quorvane;

namespace {

class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileChooser::forgetChoices();
        QDir().mkpath(QDir::homePath());
    }
    void TearDown() override { FileChooser::forgetChoices(); }

    QString makeFile(const QString& name) const
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }

    // Runs choose(); once its dialog has come up, `answer` looks at it and
    // accepts or rejects it.
    static QStringList chooseAnswering(const FileChooser::Request& request, const std::function<void(QFileDialog&)>& answer)
    {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Found among the windows shown, not as the active modal widget:
            // an offscreen window is not always made active.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible()) {
                    poll.stop();
                    answer(*dialog);
                    return;
                }
            }
        });
        poll.start(10);
        return FileChooser::choose(nullptr, request);
    }

    static QStringList listed(QFileDialog& dialog)
    {
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        QStringList names;
        if (!view || !view->model())
            return names;
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            names << view->model()->index(row, 0, view->rootIndex()).data().toString();
        names.sort();
        return names;
    }

    QTemporaryDir dir;
};

TEST_F(FileChooserTest, StartsInTheHomeFolderThenWhereTheLastFileWasChosen)
{
    const QString picked = makeFile(QStringLiteral("reports/march.txt"));
    const QString pickedFolder = QFileInfo(picked).absolutePath();
    const FileChooser::Request request{FileChooser::Mode::openOne, QStringLiteral("Load Text File"), {}, {}, {}, {}};
    {
        QFileDialog first;
        FileChooser::prepare(first, request);
        EXPECT_EQ(first.directory().absolutePath(), QDir::homePath()) << "never the working folder";
        EXPECT_NE(QDir::currentPath(), QDir::homePath());
    }

    const QStringList chosen = chooseAnswering(request, [&](QFileDialog& dialog) {
        // Typed, as a user does: selectFile() leaves a focused name field
        // as it is, and the dialog would then open the folder instead.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(picked);
        static_cast<QDialog&>(dialog).accept(); // QFileDialog hides its accept()
    });
    ASSERT_EQ(chosen, QStringList{picked});
    EXPECT_EQ(FileChooser::startFolder(), pickedFolder);

    // A cancelled dialog leaves the folder as it was; so does another kind.
    chooseAnswering({FileChooser::Mode::save, QStringLiteral("Export Backup"), {}, {}, QStringLiteral("b.qvhistory"), {}},
                    [](QFileDialog& dialog) {
                        dialog.setDirectory(QDir::rootPath());
                        dialog.reject();
                    });
    QFileDialog next;
    FileChooser::prepare(next, request);
    EXPECT_EQ(next.directory().absolutePath(), pickedFolder);

    // The folder is gone: home again.
    ASSERT_TRUE(QDir(pickedFolder).removeRecursively());
    EXPECT_EQ(FileChooser::startFolder(), QDir::homePath());
}

TEST_F(FileChooserTest, ASaveDialogOffersItsNameInTheStartFolderWithItsMessage)
{
    QFileDialog dialog;
    FileChooser::prepare(dialog, {FileChooser::Mode::save, QStringLiteral("Save Sample as Text File"),
                                  QStringLiteral("Open this file in any text editor."), {QStringLiteral("Plain text (*.txt)")},
                                  QStringLiteral("quorvane-sample.txt"), QStringLiteral("txt")});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Sample as Text File"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("txt"));
    EXPECT_EQ(dialog.selectedFiles(), QStringList{QDir::home().filePath(QStringLiteral("quorvane-sample.txt"))});
    auto* message = dialog.findChild<QLabel*>(QStringLiteral("fileChooserMessage"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QStringLiteral("Open this file in any text editor."));
}

TEST_F(FileChooserTest, OurFloatingWindowsStepDownWhileTheDialogRuns)
{
    // A window of ours that floats above all others, as the board panel does.
    QWidget floating(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    floating.resize(200, 100);
    floating.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&floating));
    QWindow* handle = floating.windowHandle();

    bool dialogOnTop = false;
    bool floatingOnTop = true;
    bool presenting = false;
    chooseAnswering({FileChooser::Mode::openMany, {}, QStringLiteral("Choose screenshots"), {}, {}, {}},
                    [&](QFileDialog& dialog) {
                        dialogOnTop = dialog.windowFlags() & Qt::WindowStaysOnTopHint;
                        floatingOnTop = handle->flags() & Qt::WindowStaysOnTopHint;
                        presenting = FileChooser::isPresenting();
                        dialog.reject();
                    });
    EXPECT_TRUE(dialogOnTop);
    EXPECT_FALSE(floatingOnTop);
    EXPECT_TRUE(presenting);
    EXPECT_FALSE(FileChooser::isPresenting());
    // Floating again, the same window (not re-created).
    EXPECT_EQ(floating.windowHandle(), handle);
    EXPECT_TRUE(handle->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(floating.isVisible());
}

TEST_F(FileChooserTest, NameFiltersMatchInAnyLetterCase)
{
    for (const char* name : {"Trip.QVBOARD", "team.qvboard", "Old.QvBoard", "Scan.PNG", "notes.txt"})
        makeFile(QString::fromLatin1(name));
    FileChooser::rememberChoice(dir.path() + QStringLiteral("/notes.txt"));
    const struct {
        const char* filter;
        QStringList shown;
    } cases[] = {
        {"Quorvane boards (*.qvboard)", {"Old.QvBoard", "Trip.QVBOARD", "team.qvboard"}},
        {"Images (*.png *.jpg)", {"Scan.PNG"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        QFileDialog dialog;
        FileChooser::prepare(dialog, {FileChooser::Mode::openOne, {}, {}, {QString::fromLatin1(c.filter)}, {}, {}});
        dialog.show();
        QTRY_COMPARE_WITH_TIMEOUT(listed(dialog), c.shown, 5000);
    }
}

} // namespace

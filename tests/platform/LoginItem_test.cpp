/*
 * Checks that a program path survives being written into a desktop entry file, and that the
 * registered state follows what that file says. Each test points a LoginItem at a folder inside
 * its own QTemporaryDir, so the entry goes away with the test. registerProgram() writes the file
 * at entryPath(), isRegistered() must answer from its current content, and the tests write or
 * parse the same file behind the item's back. The last test reads the entry back through GLib, so
 * the quoting is judged by a reader that shares no code with LoginItem.
 */
#include "platform/LoginItem.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <glib.h>

using namespace quorvane;

TEST(LoginItemTest, RegistersAnAutostartEntryThatQuotesTheProgram)
{
    QTemporaryDir dir;
    // The test does not create the autostart folder, so registerProgram() has to make it before it
    // can write the entry.
    LoginItem item(dir.path() + QStringLiteral("/autostart"));
    EXPECT_FALSE(item.isRegistered());
    ASSERT_TRUE(item.registerProgram(QStringLiteral("/opt/my apps/quorvane$1")));
    EXPECT_TRUE(item.isRegistered());

    QFile f(item.entryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two layers of escaping lie between path and file. The file holds two backslashes before $1:
    // reading the key file value turns them into one, and the quoting rules then turn
    // backslash-dollar into a plain dollar sign.
    const QString entry = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // A path with a space or a dollar sign must not split or expand.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"/opt/my apps/quorvane\\\\$1\"\n")));

    EXPECT_TRUE(item.unregister());
    EXPECT_FALSE(item.isRegistered());
    // Removing an entry that is already gone still counts as success, so callers need not ask
    // isRegistered() first.
    EXPECT_TRUE(item.unregister());
}

TEST(LoginItemTest, AnEntrySwitchedOffByTheDesktopDoesNotCount)
{
    QTemporaryDir dir;
    LoginItem item(dir.path());
    // Either switch turns an entry off, and a missing switch leaves it on. The last body has
    // Hidden=true under another group, which must not count: only keys of the [Desktop Entry]
    // group decide.
    const struct {
        const char* body;
        bool registered;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=quorvane\n", true},
        {"[Desktop Entry]\nType=Application\nHidden=true\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nExec=quorvane\n[Desktop Action Other]\nHidden=true\n", true},
    };
    for (const auto& c : cases) {
        QFile f(item.entryPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.body);
        // Closing flushes the body to disk. Without it isRegistered() would read the file before
        // the text arrived.
        f.close();
        EXPECT_EQ(item.isRegistered(), c.registered) << c.body;
    }
    // Registering again writes an entry that counts.
    ASSERT_TRUE(item.registerProgram(QStringLiteral("/usr/bin/quorvane")));
    EXPECT_TRUE(item.isRegistered());
}

TEST(LoginItemTest, EntryThatCannotBeWrittenIsReportedAndNothingHalfWrittenStays)
{
    QTemporaryDir dir;
    // A file where the folder should be: nothing can be written there.
    QFile blocker(dir.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LoginItem item(dir.path() + QStringLiteral("/autostart"));
    // One error string serves both calls below: the failed registration must fill it, while the
    // later unregister() is judged by its return value alone.
    QString error;
    EXPECT_FALSE(item.registerProgram(QStringLiteral("/usr/bin/quorvane"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(item.isRegistered());
    EXPECT_TRUE(item.unregister(&error)) << "nothing to remove is no failure";
}

namespace {

// The program a session starts for the entry, read as GLib's desktop-entry
// loader reads it: the string value unescaped, the command line taken apart
// by its quoting rules, then %% turned into %. Empty unless it is one word.
QString startedProgram(const QString& entryPath)
{
    GKeyFile* file = g_key_file_new();
    QString program;
    if (g_key_file_load_from_file(file, QFile::encodeName(entryPath).constData(), G_KEY_FILE_NONE, nullptr)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        gint argc = 0;
        gchar** argv = nullptr;
        // More than one word would mean that a space or quote in the path had split the command,
        // so the result stays empty and the comparison with the path fails.
        if (exec && g_shell_parse_argv(exec, &argc, &argv, nullptr) && argc == 1) {
            const QString word = QString::fromUtf8(argv[0]);
            // A doubled percent sign adds one character and skips its twin: 100%% becomes 100%. A
            // single one is kept as it is, so a path whose % was not doubled on writing, such as
            // %%, comes back shorter and is noticed.
            for (qsizetype i = 0; i < word.size(); ++i) {
                program += word.at(i);
                if (word.at(i) == QLatin1Char('%') && i + 1 < word.size() && word.at(i + 1) == QLatin1Char('%'))
                    ++i;
            }
        }
        // Both calls accept null, which covers a missing Exec key and a command line that did not
        // parse.
        g_strfreev(argv);
        g_free(exec);
    }
    g_key_file_free(file);
    return program;
}

} // namespace

TEST(LoginItemTest, TheSessionStartsExactlyTheProgramWhateverItsPathHolds)
{
    QTemporaryDir dir;
    LoginItem item(dir.path());
    const QString paths[] = {
        QStringLiteral("/usr/bin/quorvane"),
        QStringLiteral("/opt/my apps/quorvane"),
        QStringLiteral("/home/ann/100%/quorvane"),
        QStringLiteral("/home/ann/%f %u %%/quorvane"),
        QStringLiteral("/home/ann/back\\slash/quorvane"),
        QStringLiteral("/home/ann/two\\\\back\\slashes\\/quorvane"),
        QStringLiteral("/home/ann/\\$HOME/quorvane"),
        QStringLiteral("/home/ann/$HOME `id` \"quoted\" 'single'/quorvane"),
        QStringLiteral("/home/ann/a;b|c&d<e>f~g*h?i#j(k)l/quorvane"),
        QStringLiteral("/home/ann/tab\there/new\nline/cr\rhere/quorvane"),
        QStringLiteral("/home/ann/\u00e9t\u00e9 \u2014 \u6587/quorvane"),
        QStringLiteral("/home/ann/ends in backslash\\"),
    };
    // One item registers the paths in turn, so each registration also has to replace the entry
    // before it.
    for (const QString& path : paths) {
        ASSERT_TRUE(item.registerProgram(path)) << path.toStdString();
        EXPECT_EQ(startedProgram(item.entryPath()), path) << path.toStdString();
        EXPECT_TRUE(item.isRegistered()) << path.toStdString();
    }
}

// The desktop's menu entry that the run script installs: it starts the
// built program, whatever its path, and the logo it names is installed
// where icon themes look, also for the autostart entry.
#include "platform/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The build must define QUORVANE_SOURCE_DIR as a string literal. The script and the expected
// resources are both found through it, so installed files are compared with those in the source
// tree, not with copies kept here.
const QString kSource = QStringLiteral(QUORVANE_SOURCE_DIR);

// A file that cannot be opened reads as an empty string, just like an empty file, so a test that
// compares two files also needs a check that one of them holds text.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The value of `key` in the [Desktop Entry] group, with the format's own
// escapes (\s \n \t \r \\) undone.
std::optional<QString> entryValue(const QString& text, const QString& key)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // The "=" belongs to the match, so "Name" does not stop at a line such as "Name[de]=...".
        // The first matching line wins.
        if (!line.startsWith(key + QLatin1Char('=')))
            continue;
        const QString raw = line.mid(key.size() + 1);
        QString out;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash that ends the value has nothing to escape and is kept as it is.
            if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
                out += raw[i];
                continue;
            }
            // Stepping over the escaped character keeps it from being read again: two backslashes
            // and an "s" give one backslash and a plain "s", not a backslash and a space.
            const QChar next = raw[++i];
            out += next == QLatin1Char('s') ? QChar(' ')
                   : next == QLatin1Char('n') ? QChar('\n')
                   : next == QLatin1Char('t') ? QChar('\t')
                   : next == QLatin1Char('r') ? QChar('\r')
                                              : next;
        }
        return out;
    }
    return std::nullopt;
}

// The program an Exec value starts, as a launcher reads it: one argument,
// plain or in double quotes with \" \` \$ \\ escaped, %% for a percent sign,
// followed by the %F field code (the files to open) and nothing else.
std::optional<QString> execProgram(QString exec)
{
    // Only the plain ending is accepted, and its three characters, the space included, are cut off
    // before the scan.
    if (!exec.endsWith(QStringLiteral(" %F")))
        return std::nullopt;
    exec.chop(3);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // Quotes only switch the state and are not copied: "/tmp/with space/quorvane" in quotes
        // gives the path without them.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted && c == QLatin1Char('\\') && i + 1 < exec.size()) {
            // This is the second layer of escaping, after entryValue() has undone the first. The
            // folder name with \b needs two backslashes inside the quotes and four in the file:
            // entryValue() turns four into two, and this line two into one.
            out += exec[++i];
        } else if (c == QLatin1Char('%')) {
            // Percent signs count inside quotes as well: 100%% gives 100%, while a single % ends
            // the parse without a result.
            if (i + 1 == exec.size() || exec[i + 1] != QLatin1Char('%'))
                return std::nullopt; // a field code: more than the program
            out += exec[++i];
        } else if (!quoted && c == QLatin1Char(' ')) {
            // An unquoted space would start a second argument.
            return std::nullopt;
        } else {
            out += c;
        }
    }
    // A quote left open means the value is malformed, so no program is returned.
    return quoted ? std::nullopt : std::optional(out);
}

struct ScriptRun {
    // Stays at -1 unless the script ended normally, so a timeout or a crash cannot pass for
    // success.
    int exitCode = -1;
    QString errors;
};

// Runs the script with the caller's environment, but with HOME and the data folder replaced, so
// that the install lands in the test's temporary folder. An empty `dataHome` removes the variable,
// which could otherwise be inherited from the session running the tests.
ScriptRun install(const QString& binary, const std::optional<QString>& dataHome, const QString& home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (dataHome)
        env.insert(QStringLiteral("XDG_DATA_HOME"), *dataHome);
    else
        env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("HOME"), home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {kSource + QStringLiteral("/scripts/install-desktop-entry.sh"), binary});
    // Also false when bash could not be started; the result is then the default one, with no error
    // text.
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

QString makeProgram(const QString& dir)
{
    // EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and this
    // function has to return the path.
    EXPECT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/quorvane");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // This call sets the whole permission set, so reading and writing are listed along with the
    // execute bit.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(DesktopEntry, MenuEntryStartsTheBuiltProgramWhateverItsPath)
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("data"));
    const QString home = tmp.filePath(QStringLiteral("home"));
    // All three installs share one data folder, so the second and third write over an existing
    // entry; the check after the loop depends on that.
    for (const QString& folder : {QStringLiteral("plain"), QStringLiteral("with space"),
                                  QStringLiteral("odd \"q\" $HOME `x` \\b 100% 'a';&")}) {
        SCOPED_TRACE(folder.toStdString());
        const QString program = makeProgram(tmp.filePath(folder));
        const ScriptRun run = install(program, data, home);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

        const QString entry = readFile(data + QStringLiteral("/applications/quorvane.desktop"));
        ASSERT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
        EXPECT_EQ(entryValue(entry, QStringLiteral("Type")), QStringLiteral("Application"));
        EXPECT_EQ(entryValue(entry, QStringLiteral("Name")), QStringLiteral("Quorvane"));
        EXPECT_EQ(entryValue(entry, QStringLiteral("Icon")), QStringLiteral("quorvane"));
        const std::optional<QString> exec = entryValue(entry, QStringLiteral("Exec"));
        ASSERT_TRUE(exec);
        // The entry is expected to hold the path with symbolic links resolved. An Exec value that
        // execProgram() rejects is an empty optional, which equals no path, so it fails here too.
        EXPECT_EQ(execProgram(*exec), QFileInfo(program).canonicalFilePath()) << exec->toStdString();
        // entryValue() stops at the first match and would not notice a second Exec line. The
        // leading newline keeps keys such as TryExec out of the count.
        EXPECT_EQ(entry.count(QStringLiteral("\nExec=")), 1);
    }
    // Installing again replaces the entry and leaves nothing half-written.
    // The desktop's own cache of the folder, where update-desktop-database
    // is installed, is no leftover of ours.
    QStringList files = QDir(data + QStringLiteral("/applications")).entryList(QDir::Files | QDir::Hidden);
    // The listing includes hidden files, so a leftover whose name starts with a dot would fail the
    // comparison as well.
    files.removeAll(QStringLiteral("mimeinfo.cache"));
    EXPECT_EQ(files, QStringList{QStringLiteral("quorvane.desktop")});
}

TEST(DesktopEntry, LogoIsInstalledWhereTheMenuAndAutostartEntriesFindIt)
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("data"));
    const QString program = makeProgram(tmp.filePath(QStringLiteral("bin")));
    ASSERT_EQ(install(program, data, tmp.filePath(QStringLiteral("home"))).exitCode, 0);

    const QString logo = readFile(kSource + QStringLiteral("/resources/icons/quorvane.svg"));
    ASSERT_FALSE(logo.isEmpty());
    EXPECT_TRUE(QSvgRenderer(logo.toUtf8()).isValid());

    // Both entries name the icon; the theme lookup finds it by that name.
    LoginItem autostart(tmp.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(autostart.registerProgram(program));
    for (const QString& entryFile : {data + QStringLiteral("/applications/quorvane.desktop"), autostart.entryPath()}) {
        SCOPED_TRACE(entryFile.toStdString());
        const std::optional<QString> icon = entryValue(readFile(entryFile), QStringLiteral("Icon"));
        ASSERT_TRUE(icon);
        // The path is built from the entry's own Icon value: "quorvane" leads to
        // icons/hicolor/scalable/apps/quorvane.svg. hicolor is the theme that icon lookup falls
        // back to.
        EXPECT_EQ(readFile(data + QStringLiteral("/icons/hicolor/scalable/apps/") + *icon + QStringLiteral(".svg")), logo);
    }
}

TEST(DesktopEntry, BoardArchivesAreRegisteredAndOpenedWithQuorvane)
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("data"));
    const QString program = makeProgram(tmp.filePath(QStringLiteral("bin")));
    ASSERT_EQ(install(program, data, tmp.filePath(QStringLiteral("home"))).exitCode, 0);

    const QString entry = readFile(data + QStringLiteral("/applications/quorvane.desktop"));
    // The value is a list in which each type ends with a semicolon, hence the trailing one.
    EXPECT_EQ(entryValue(entry, QStringLiteral("MimeType")), QStringLiteral("application/x-quorvane-board;"));
    const QString type = readFile(data + QStringLiteral("/mime/packages/quorvane-board.xml"));
    // Two unreadable files would compare equal as empty strings; the checks for the type and the
    // pattern below rule that out.
    EXPECT_EQ(type, readFile(kSource + QStringLiteral("/resources/quorvane-board.xml")));
    EXPECT_TRUE(type.contains(QStringLiteral("<mime-type type=\"application/x-quorvane-board\">")));
    EXPECT_TRUE(type.contains(QStringLiteral("<glob pattern=\"*.qvboard\"/>")));
    // Where the desktop's database tool is present, the type is compiled in.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        EXPECT_TRUE(readFile(data + QStringLiteral("/mime/globs2")).contains(QStringLiteral("application/x-quorvane-board:*.qvboard")));
    // File managers find the program for the type through this database.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
        EXPECT_TRUE(readFile(data + QStringLiteral("/applications/mimeinfo.cache"))
                        .contains(QStringLiteral("application/x-quorvane-board=quorvane.desktop;")));
}

TEST(DesktopEntry, HistoryBackupsAreAKnownType)
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("data"));
    const QString program = makeProgram(tmp.filePath(QStringLiteral("bin")));
    ASSERT_EQ(install(program, data, tmp.filePath(QStringLiteral("home"))).exitCode, 0);

    const QString type = readFile(data + QStringLiteral("/mime/packages/quorvane-history.xml"));
    EXPECT_EQ(type, readFile(kSource + QStringLiteral("/resources/quorvane-history.xml")));
    EXPECT_TRUE(type.contains(QStringLiteral("<glob pattern=\"*.qvhistory\"/>")));
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        // Lines in globs2 begin with a weight, as in 50:type:pattern, so only the part after it is
        // matched.
        EXPECT_TRUE(readFile(data + QStringLiteral("/mime/globs2"))
                        .contains(QStringLiteral("application/x-quorvane-history:*.qvhistory")));
        // Known by its first bytes too, whatever the file is called.
        EXPECT_FALSE(readFile(data + QStringLiteral("/mime/magic")).isEmpty());
    }
}

TEST(DesktopEntry, UnsetOrRelativeDataHomeMeansTheHomeDefault)
{
    QTemporaryDir tmp;
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString program = makeProgram(tmp.filePath(QStringLiteral("bin")));
    for (const std::optional<QString>& dataHome : {std::optional<QString>(), std::optional(QStringLiteral("relative/data"))}) {
        // Clears the first run's files, so that those found after the second run are its own.
        QDir(home).removeRecursively();
        ASSERT_EQ(install(program, dataHome, home).exitCode, 0);
        EXPECT_TRUE(QFile::exists(home + QStringLiteral("/.local/share/applications/quorvane.desktop")));
        EXPECT_TRUE(QFile::exists(home + QStringLiteral("/.local/share/icons/hicolor/scalable/apps/quorvane.svg")));
    }
    // The script inherits the test's working directory, where a relative data home taken literally
    // would have created this folder.
    EXPECT_FALSE(QDir(QStringLiteral("relative")).exists());

    // Without a program there is nothing to point the entry at.
    EXPECT_NE(install(tmp.filePath(QStringLiteral("missing/quorvane")), tmp.filePath(QStringLiteral("d")), home).exitCode, 0);
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("d/applications/quorvane.desktop"))));
}

} // namespace

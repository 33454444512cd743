// The names a program goes by: what it tells about itself on screen and in
// its process, and what the desktop files these lead to call it. The user
// picks a program to exclude by its desktop file; capture must know the
// program again by any of them.
#include "platform/ApplicationNames.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/ProcessNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Installs desktop files into a temporary applications folder and reads back, through the index,
// the value a user's choice would store. The tests then check whether the names gathered for a
// program contain that value.
class ApplicationNamesTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(m_root.path()).mkpath(QStringLiteral("applications")); }

    // Takes the id without its ".desktop" suffix, which is added here; `keys` follow the fixed
    // head and need their own line ends.
    void install(const QString& id, const QByteArray& keys)
    {
        QFile file(m_root.filePath(QStringLiteral("applications/") + id + QStringLiteral(".desktop")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\n" + keys);
    }

    // The value the Privacy tab's chooser stores for an installed application.
    QString chosen(const QString& id)
    {
        for (const DesktopEntry& entry : index.applications())
            if (entry.id == id)
                return entry.windowClass();
        // ASSERT macros work only in functions returning void, so the failure is added by hand.
        // The empty text returned then matches no name, since the lists are checked to hold no
        // empty one.
        ADD_FAILURE() << "not installed: " << id.toStdString();
        return {};
    }

    // Declared before `index`, which is built from its path.
    QTemporaryDir m_root;
    DesktopEntryIndex index{QStringList{m_root.filePath(QStringLiteral("applications"))}};
};

// Case is ignored here, so "Mousepad" and "mousepad" both meet the same choice.
bool namedBy(const QStringList& names, const QString& choice)
{
    return names.contains(choice, Qt::CaseInsensitive);
}

TEST_F(ApplicationNamesTest, EveryWayAProgramNamesItselfLeadsToTheDesktopFileTheUserChose)
{
    // The entries differ in what can lead to them: some have only a file name with a dotted
    // prefix, KeePassXC also has a StartupWMClass, and for gimp that class differs from the file
    // name. Unrelated is there to be left out.
    install(QStringLiteral("org.xfce.mousepad"), "Name=Mousepad\nExec=mousepad %U\n");
    install(QStringLiteral("org.kde.kate"), "Name=Kate\nExec=kate -b %U\n");
    install(QStringLiteral("org.keepassxc.KeePassXC"), "Name=KeePassXC\nExec=keepassxc %f\nStartupWMClass=keepassxc\n");
    install(QStringLiteral("gimp"), "Name=GIMP\nStartupWMClass=gimp-2.10\n");
    install(QStringLiteral("org.example.Unrelated"), "Name=Unrelated\n");

    struct Case {
        const char* what;
        ProgramIdentity identity;
        QString chosenId;
    };
    // Each case leaves the program fewer or other clues. For gimp, the class "gimp" matches the
    // file name gimp.desktop, and that entry then adds its own "gimp-2.10", the value that was
    // chosen. In the process case all window fields are empty, so the process names alone must
    // lead to the entry.
    const QList<Case> cases{
        {"its application id", {QStringLiteral("Mousepad"), QStringLiteral("mousepad"), QStringLiteral("org.xfce.mousepad")},
         QStringLiteral("org.xfce.mousepad")},
        {"its window class, as the file name's last piece",
         {QStringLiteral("Mousepad"), QStringLiteral("mousepad")}, QStringLiteral("org.xfce.mousepad")},
        {"its program, as the file name's last piece",
         {QStringLiteral("Main-window"), QStringLiteral("main"), {}, {}, {QStringLiteral("mousepad"), QStringLiteral("mousepad")}},
         QStringLiteral("org.xfce.mousepad")},
        {"its desktop file", {QStringLiteral("kate"), QStringLiteral("kate"), {}, QStringLiteral("org.kde.kate.desktop")},
         QStringLiteral("org.kde.kate")},
        {"its window class, as the file name, where the StartupWMClass was chosen",
         {QStringLiteral("Gimp"), QStringLiteral("gimp")}, QStringLiteral("gimp")},
        {"its process alone, without a window", {{}, {}, {}, {}, {QStringLiteral("keepassxc"), QStringLiteral("keepassxc")}},
         QStringLiteral("org.keepassxc.KeePassXC")},
    };
    for (const Case& c : cases) {
        const QStringList names = applicationNames(c.identity, &index);
        EXPECT_TRUE(namedBy(names, chosen(c.chosenId))) << c.what << ": " << names.join(QLatin1Char(',')).toStdString();
        // Without this check, a result that simply listed every installed program would pass.
        EXPECT_FALSE(namedBy(names, chosen(QStringLiteral("org.example.Unrelated")))) << c.what;
        // A set drops repeats, so equal sizes mean no name occurs twice. The comparison is by
        // exact case: "Mousepad" and "mousepad" may both stand.
        EXPECT_EQ(names.size(), QSet<QString>(names.cbegin(), names.cend()).size()) << c.what << ": each name once";
        EXPECT_FALSE(names.contains(QString())) << c.what;
    }

    // The program's own names stand also without any desktop file.
    const QStringList bare = applicationNames({QStringLiteral("Tool"), QStringLiteral("tool"), QStringLiteral("org.example.Tool"),
                                               QStringLiteral("tool.desktop"), {QStringLiteral("tool-bin"), QStringLiteral("tool")}},
                                              nullptr);
    // With no index, the names come from the identity alone, in the order of its fields.
    // "tool.desktop" and the process name "tool" add nothing new, because "tool" is already listed
    // from the window class.
    EXPECT_EQ(bare, (QStringList{QStringLiteral("Tool"), QStringLiteral("tool"), QStringLiteral("org.example.Tool"),
                                 QStringLiteral("tool-bin")}));
}

// Builds a folder in the shape of /proc, one subfolder per process id, so that processNames can be
// tested on processes that do not exist.
class ProcessNamesTest : public ::testing::Test {
protected:
    // A null `comm` writes no file and an empty `exe` makes no link, which stands for the parts of
    // a process that cannot be read. The folder itself is made in either case.
    void fakeProcess(qint64 pid, const QByteArray& comm, const QString& exe)
    {
        const QString dir = m_proc.filePath(QString::number(pid));
        QDir().mkpath(dir);
        if (!comm.isNull()) {
            QFile file(dir + QStringLiteral("/comm"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(comm);
        }
        // A symbolic link may point to a file that does not exist, so no program has to be
        // installed: the name is taken from the link's target.
        if (!exe.isEmpty())
            ASSERT_TRUE(QFile::link(exe, dir + QStringLiteral("/exe")));
    }

    QTemporaryDir m_proc;
};

TEST_F(ProcessNamesTest, TheProgramsFileNameAndTheKernelsNameForIt)
{
    // The kernel ends comm with a line break, which must not become part of the name.
    fakeProcess(100, "keepassxc\n", QStringLiteral("/usr/bin/keepassxc"));
    // Updated on disk while it runs.
    fakeProcess(101, "KeePassXC\n", QStringLiteral("/opt/kp/keepassxc-2.7 (deleted)"));
    // Another user's: the program cannot be read.
    fakeProcess(102, "secret-tool\n", {});
    fakeProcess(103, QByteArray(), {});

    struct Case {
        qint64 pid;
        std::optional<std::pair<QString, QString>> names; // executable, command
    };
    // For 101, the folder and the kernel's " (deleted)" mark are cut from the link's target, which
    // leaves "keepassxc-2.7". One readable name is enough for a result, as 102 shows with an empty
    // executable; with neither there is none.
    const QList<Case> cases{
        {100, std::pair{QStringLiteral("keepassxc"), QStringLiteral("keepassxc")}},
        {101, std::pair{QStringLiteral("keepassxc-2.7"), QStringLiteral("KeePassXC")}},
        {102, std::pair{QString(), QStringLiteral("secret-tool")}},
        {103, std::nullopt}, // ended between the look and the read
        {999, std::nullopt},
        {0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto names = processNames(c.pid, m_proc.path());
        // Must be an ASSERT: the lines below read c.names, which has to hold a value whenever
        // `names` does.
        ASSERT_EQ(names.has_value(), c.names.has_value()) << c.pid;
        if (names) {
            EXPECT_EQ(names->executable, c.names->first) << c.pid;
            EXPECT_EQ(names->command, c.names->second) << c.pid;
        }
    }

    // And of a real process: this one.
    const auto self = processNames(QCoreApplication::applicationPid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->executable, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // Linux keeps at most 15 bytes of a process's name, so a longer file name appears cut in comm
    // while the executable's name stays whole.
    EXPECT_EQ(self->command, self->executable.left(15));
}

} // namespace

// The source folders stand on floors, and every include between folders goes
// down them: a folder may include any folder on a lower floor, none on its
// own floor or above. And no two folders (subfolders too) include each other,
// so every folder can be read, built and tested on top of what it includes.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The floors, top first. A folder missing here is a fault of its own: a new
// folder gets its place before its first include.
const QMap<QString, int>& floors()
{
    static const QMap<QString, int> map{
        {QStringLiteral("app"), 7},
        {QStringLiteral("settings"), 6},   {QStringLiteral("picker"), 6},
        {QStringLiteral("boards"), 5},
        {QStringLiteral("ai"), 4},         {QStringLiteral("report"), 4}, {QStringLiteral("onboarding"), 4},
        {QStringLiteral("ui"), 3},
        {QStringLiteral("store"), 2},
        {QStringLiteral("platform"), 1},
    };
    return map;
}

// A source file's path below src/ and its text.
using SourceTree = QMap<QString, QString>;

QString folderOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString topOf(const QString& folder)
{
    return folder.section(QLatin1Char('/'), 0, 0);
}

// Every fault in the tree, one line each, in a stable order.
QStringList floorFaults(const SourceTree& tree)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QStringList faults;
    // folder -> folder it includes -> the first file that does
    QMap<QString, QMap<QString, QString>> edges;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString folder = folderOf(it.key());
        const QString top = topOf(folder);
        if (!floors().contains(top)) {
            faults << QStringLiteral("%1: folder %2 has no floor").arg(it.key(), top);
            continue;
        }
        auto matches = include.globalMatch(it.value());
        while (matches.hasNext()) {
            const QString target = matches.next().captured(1);
            const QString targetFolder = folderOf(target);
            const QString targetTop = topOf(targetFolder);
            // Same-folder includes by bare name, and headers from outside src.
            if (targetFolder.isEmpty() || !floors().contains(targetTop))
                continue;
            if (targetTop != top && floors().value(targetTop) >= floors().value(top))
                faults << QStringLiteral("%1 includes %2: %3 (floor %4) may not include %5 (floor %6)")
                              .arg(it.key(), target, top)
                              .arg(floors().value(top))
                              .arg(targetTop)
                              .arg(floors().value(targetTop));
            if (targetFolder != folder && !edges[folder].contains(targetFolder))
                edges[folder][targetFolder] = it.key();
        }
    }
    for (auto from = edges.cbegin(); from != edges.cend(); ++from)
        for (auto to = from->cbegin(); to != from->cend(); ++to)
            if (from.key() < to.key() && edges.value(to.key()).contains(from.key()))
                faults << QStringLiteral("%1 and %2 include each other (%3, %4)")
                              .arg(from.key(), to.key(), to.value(), edges.value(to.key()).value(from.key()));
    return faults;
}

SourceTree readSources()
{
    SourceTree tree;
    const QDir src(QStringLiteral(QUORVANE_SOURCE_DIR "/src"));
    QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = src.relativeFilePath(path);
        if (!relative.contains(QLatin1Char('/')))
            continue; // the precompiled headers at src/ itself
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            tree.insert(relative, QString::fromUtf8(file.readAll()));
    }
    return tree;
}

TEST(IncludeFloors, EveryIncludeInSrcGoesDownTheFloorsWithoutCycles)
{
    const SourceTree tree = readSources();
    ASSERT_GT(tree.size(), 100) << "the sources were not found";
    const QStringList faults = floorFaults(tree);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

struct FloorCase {
    const char* name;
    SourceTree tree;
    QStringList expectedFaults; // a part of each fault's line
};

TEST(IncludeFloors, CatchesIncludesUpSidewaysAndBetweenFoldersBothWays)
{
    const QString widget = QStringLiteral("#include \"ui/Theme.h\"\n#include <QWidget>\n");
    const QList<FloorCase> cases{
        {"down the floors, same folder by bare name, system headers",
         {{QStringLiteral("boards/ui/Row.cpp"), QStringLiteral("#include \"Row.h\"\n#include \"ai/X.h\"\n") + widget},
          {QStringLiteral("app/main.cpp"), QStringLiteral("#include \"picker/P.h\"\n#include \"platform/P.h\"\n")}},
         {}},
        {"up a floor",
         {{QStringLiteral("boards/ui/Row.cpp"), QStringLiteral("  #  include \"picker/rows/Chip.h\"\n")}},
         {QStringLiteral("boards/ui/Row.cpp includes picker/rows/Chip.h: boards (floor 5) may not include picker")}},
        {"sideways on one floor",
         {{QStringLiteral("settings/Tab.cpp"), QStringLiteral("#include \"picker/DialogButton.h\"\n")}},
         {QStringLiteral("settings (floor 6) may not include picker (floor 6)")}},
        {"logic reaching a view above it",
         {{QStringLiteral("ai/Translator.h"), QStringLiteral("#include \"boards/Board.h\"\n")}},
         {QStringLiteral("ai (floor 4) may not include boards (floor 5)")}},
        {"two subfolders of one folder both ways",
         {{QStringLiteral("picker/View.cpp"), QStringLiteral("#include \"picker/rows/Row.h\"\n")},
          {QStringLiteral("picker/rows/Row.h"), QStringLiteral("#include \"picker/Nav.h\"\n")}},
         {QStringLiteral("picker and picker/rows include each other")}},
        {"a folder without a floor",
         {{QStringLiteral("extras/Thing.cpp"), widget}},
         {QStringLiteral("folder extras has no floor")}},
    };
    for (const FloorCase& c : cases) {
        const QStringList faults = floorFaults(c.tree);
        ASSERT_EQ(faults.size(), c.expectedFaults.size()) << c.name << ":\n"
                                                          << faults.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < faults.size(); ++i)
            EXPECT_TRUE(faults.at(i).contains(c.expectedFaults.at(i)))
                << c.name << ": " << faults.at(i).toStdString();
    }
}

} // namespace

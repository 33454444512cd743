// Writes the heavy profile (or the light one) where the program reads its
// files in the current environment: the history and the boards under the
// support folder, the rest in the settings file, each with the program's
// own classes, as a long-time user has them. For a peer program it also
// writes the history's texts, newest first, so that the peer can be filled
// with the same ones. Afterwards it tells what the program left there, read
// the way the program reads it, so that a script can check what its
// actions did.
//
//   heavy_profile [--light] [--peer-texts FILE]
//   heavy_profile --summary
//
// FILE: a JSON array of the history's texts, newest first.
// --summary prints one fact a line: "history N", "newest TEXT" (its first
// 60 characters), "pins N", "snippets N", "snippet TITLE" for each snippet
// not named "Snippet <number>", "snippet-gap TITLE" for each such name
// missing below the highest, and "exclusions N", "exclusion CLASS" for
// each not in the profile's own pattern.
#include "HeavyProfile.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "store/ClipboardItem.h"
#include "store/HistoryFile.h"
#include "store/QuickPinList.h"
#include "store/SnippetLibrary.h"
#include "store/StoreSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <cstdio>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The texts as the program stored them, read back through its own
// history file, so the peer gets exactly what the program shows.
bool writePeerTexts(const QString& supportDir, const QString& path)
{
    const HistoryFile::LoadResult loaded = HistoryFile(supportDir + QStringLiteral("/ClipboardHistory")).load();
    QJsonArray texts;
    for (const ClipboardItem& item : loaded.items)
        texts.append(item.content.toString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(texts).toJson(QJsonDocument::Compact));
    return file.commit();
}

void say(const QString& line) { std::printf("%s\n", qPrintable(line)); }

void summarize(const QString& supportDir, UserDefaults& defaults)
{
    const HistoryFile::LoadResult history = HistoryFile(supportDir + QStringLiteral("/ClipboardHistory")).load();
    say(QStringLiteral("history %1").arg(history.items.size()));
    if (!history.items.isEmpty()) {
        const QString newest = history.items.first().content.toString().left(60);
        say(QStringLiteral("newest ") + QString(newest).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }

    QuickPinList pins(defaults, Clock::system());
    pins.load();
    say(QStringLiteral("pins %1").arg(pins.pins().size()));

    SnippetLibrary snippets(defaults, Clock::system());
    snippets.load();
    say(QStringLiteral("snippets %1").arg(snippets.snippets().size()));
    static const QRegularExpression numbered(QStringLiteral("^Snippet (\\d+)$"));
    QSet<int> numbers;
    int highest = -1;
    for (const PinnedSnippet& snippet : snippets.snippets()) {
        const QRegularExpressionMatch match = numbered.match(snippet.title);
        if (!match.hasMatch()) {
            say(QStringLiteral("snippet ") + snippet.title);
            continue;
        }
        numbers.insert(match.captured(1).toInt());
        highest = std::max(highest, match.captured(1).toInt());
    }
    for (int i = 0; i < highest; ++i)
        if (!numbers.contains(i))
            say(QStringLiteral("snippet-gap Snippet %1").arg(i));

    const StoreSettings settings = StoreSettings::load(defaults);
    say(QStringLiteral("exclusions %1").arg(settings.customExcludedBundleIDs.size()));
    static const QRegularExpression own(QStringLiteral("^org\\.example\\.tool\\d+$"));
    for (const QString& windowClass : settings.customExcludedBundleIDs)
        if (!own.match(windowClass).hasMatch())
            say(QStringLiteral("exclusion ") + windowClass);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool light = args.contains(QStringLiteral("--light"));
    if (args.contains(QStringLiteral("--summary"))) {
        const AppPaths& paths = AppPaths::current();
        summarize(paths.supportDir(), UserDefaults::standard());
        return 0;
    }
    const qsizetype peerAt = args.indexOf(QStringLiteral("--peer-texts"));
    if (peerAt >= 0 && peerAt + 1 >= args.size()) {
        std::fprintf(stderr, "usage: heavy_profile [--light] [--peer-texts FILE] | --summary\n");
        return 2;
    }

    const AppPaths& paths = AppPaths::current();
    if (!paths.ensureExists()) {
        std::fprintf(stderr, "heavy_profile: cannot make the program's folders\n");
        return 1;
    }
    HeavyProfile::write(light ? HeavyProfile::light : HeavyProfile::heavy, paths.supportDir(),
                        UserDefaults::standard());
    if (const auto error = UserDefaults::standard().lastWriteError()) {
        std::fprintf(stderr, "heavy_profile: settings not written: %s\n", qPrintable(*error));
        return 1;
    }
    if (peerAt >= 0 && !writePeerTexts(paths.supportDir(), args.at(peerAt + 1))) {
        std::fprintf(stderr, "heavy_profile: cannot write %s\n", qPrintable(args.at(peerAt + 1)));
        return 1;
    }
    return 0;
}

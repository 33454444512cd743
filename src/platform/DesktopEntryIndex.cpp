/*
 * Answers lookups of applications from tables built out of the .desktop files in m_dirs. Each
 * lookup first goes through rescanIfChanged(), which compares the folders' modification times with
 * those of the last scan and has scan() rebuild every table when they differ. The order of m_dirs
 * sets precedence, since the first file with a given id shuts out later ones. Results are copies,
 * so they outlive a rescan.
 */
#include "platform/DesktopEntryIndex.h"

#include "platform/DesktopEntryFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace quorvane {

DesktopEntryIndex::DesktopEntryIndex()
    : DesktopEntryIndex(sessionApplicationDirs())
{
}

DesktopEntryIndex::DesktopEntryIndex(QStringList applicationDirs)
    : m_dirs(std::move(applicationDirs))
{
}

QStringList DesktopEntryIndex::sessionApplicationDirs()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A variable set to nothing is treated like one that is not set.
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList dirs{dataHome + QStringLiteral("/applications")};
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Cleaning the path first lets the duplicate check work: "/usr/share:/usr/share/" adds
        // /usr/share/applications once.
        const QString applications = QDir::cleanPath(dir) + QStringLiteral("/applications");
        if (!dirs.contains(applications))
            dirs.append(applications);
    }
    return dirs;
}

std::optional<DesktopEntry> DesktopEntryIndex::entryForWindowClass(const QString& windowClass)
{
    if (windowClass.isEmpty())
        return std::nullopt;
    rescanIfChanged();
    if (const auto it = m_byWMClass.constFind(windowClass); it != m_byWMClass.constEnd())
        return *it;
    // m_byId has lower-cased keys, so the class "Firefox" finds firefox.desktop.
    if (const auto it = m_byId.constFind(windowClass.toLower()); it != m_byId.constEnd())
        return *it;
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntryIndex::entryForName(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    rescanIfChanged();
    if (const auto it = m_byName.constFind(name); it != m_byName.constEnd())
        return *it;
    return std::nullopt;
}

QList<DesktopEntry> DesktopEntryIndex::entriesNamedBy(const QStringList& names)
{
    rescanIfChanged();
    QList<DesktopEntry> found;
    QSet<QString> foundIds;
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        const auto matches = m_byAnyName.equal_range(name.toLower());
        for (auto it = matches.first; it != matches.second; ++it) {
            // Two names may lead to one entry, as "org.xfce.mousepad" and "mousepad" do; it is
            // listed once, at the place of the first name that found it.
            if (foundIds.contains(it->id))
                continue;
            foundIds.insert(it->id);
            found.append(*it);
        }
    }
    return found;
}

QList<DesktopEntry> DesktopEntryIndex::applications()
{
    rescanIfChanged();
    QList<DesktopEntry> list = m_listed;
    // Sorts a copy, as m_listed stays in search order; the stable sort keeps that order between
    // names that differ only in case.
    std::stable_sort(list.begin(), list.end(), [](const DesktopEntry& a, const DesktopEntry& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return list;
}

void DesktopEntryIndex::rescanIfChanged()
{
    // A missing folder gives an invalid time, which equals the invalid time of the last scan, so
    // it causes no rescan until it appears.
    QList<QDateTime> stamps;
    for (const QString& dir : m_dirs)
        stamps.append(QFileInfo(dir).lastModified());
    if (m_scanned && stamps == m_dirStamps)
        return;
    // The times were taken before the scan, so a folder that changes while being scanned shows a
    // newer time at the next lookup.
    m_dirStamps = stamps;
    scan();
}

void DesktopEntryIndex::scan()
{
    m_scanned = true;
    m_byWMClass.clear();
    m_byId.clear();
    m_byName.clear();
    m_byAnyName.clear();
    m_listed.clear();
    QSet<QString> seenIds;
    const QString locale = QLocale().name(); // e.g. de_DE
    for (const QString& dir : m_dirs) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths.append(it.next());
        paths.sort(); // the same pick on every scan
        for (const QString& path : paths) {
            // The same file name further down the search path is hidden by this one.
            const QString id = QFileInfo(path).completeBaseName();
            if (seenIds.contains(id))
                continue;
            // Marked before the file is read: a user's copy with Hidden=true yields no entry, yet
            // still keeps the system's file of the same name out.
            seenIds.insert(id);
            const auto entry = readDesktopEntry(path, locale);
            if (!entry)
                continue;
            if (!entry->startupWMClass.isEmpty() && !m_byWMClass.contains(entry->startupWMClass))
                m_byWMClass.insert(entry->startupWMClass, *entry);
            // seenIds minds case, so Foo.desktop and foo.desktop both get here; the first keeps
            // the key "foo".
            if (!m_byId.contains(id.toLower()))
                m_byId.insert(id.toLower(), *entry);
            if (!entry->name.isEmpty() && !m_byName.contains(entry->name))
                m_byName.insert(entry->name, *entry);
            // "org.xfce.mousepad" gives that key and "mousepad"; "firefox" gives the same key
            // twice, which the set reduces to one, so the multi-hash holds the entry once per key.
            QSet<QString> keys{id.toLower(), id.section(QLatin1Char('.'), -1).toLower()};
            if (!entry->startupWMClass.isEmpty())
                keys.insert(entry->startupWMClass.toLower());
            for (const QString& key : std::as_const(keys))
                if (!key.isEmpty())
                    m_byAnyName.insert(key, *entry);
            if (!entry->noDisplay && !entry->name.isEmpty())
                m_listed.append(*entry);
        }
    }
}

} // namespace quorvane

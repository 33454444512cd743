#pragma once

#include <QDateTime>
#include <QHash>
#include <QMultiHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// One application's .desktop file, as far as we use it.
struct DesktopEntry {
    QString id;   // file name without ".desktop"
    QString path;
    QString name; // Name=, in the language in effect at the scan when the file has it
    QString icon; // Icon=: a theme icon name or an absolute path
    QString startupWMClass;
    bool noDisplay = false; // NoDisplay=true: not listed among the applications

    // The window class by which the application's windows are known:
    // StartupWMClass, else the file name, which matches the class without
    // regard to case (the same rule entryForWindowClass() applies).
    QString windowClass() const { return startupWMClass.isEmpty() ? id : startupWMClass; }
};

// Finds the .desktop file of an application from the class name its
// windows carry (WM_CLASS), to show the application's own name and icon.
//
// Folders are searched in the XDG order ($XDG_DATA_HOME, then
// $XDG_DATA_DIRS, each with /applications), so a user's own copy of a
// file wins. A file whose StartupWMClass equals the class wins over one
// whose name equals the class. The folders are scanned once and again
// only when one of them changed.
class DesktopEntryIndex {
public:
    // The folders of the running session.
    DesktopEntryIndex();
    explicit DesktopEntryIndex(QStringList applicationDirs);

    static QStringList sessionApplicationDirs();

    std::optional<DesktopEntry> entryForWindowClass(const QString& windowClass);
    // The first entry in search order whose (localized) Name= is exactly
    // `name`: how an application's display name leads back to its icon.
    std::optional<DesktopEntry> entryForName(const QString& name);
    // Every entry that one of `names` names, without regard to case: by its
    // file name, the last dotted piece of it ("mousepad" of
    // "org.xfce.mousepad"), or its StartupWMClass. Programs name their
    // desktop file in many ways (window class, application id, executable),
    // and few of them exactly.
    QList<DesktopEntry> entriesNamedBy(const QStringList& names);
    // Every application a user would find in a menu (NoDisplay ones left
    // out), sorted by name without regard to case.
    QList<DesktopEntry> applications();

private:
    void rescanIfChanged();
    void scan();

    QStringList m_dirs;
    QList<QDateTime> m_dirStamps;
    bool m_scanned = false;
    QHash<QString, DesktopEntry> m_byWMClass; // exact class
    QHash<QString, DesktopEntry> m_byId;      // lower-cased file name
    QHash<QString, DesktopEntry> m_byName;    // exact Name=
    QMultiHash<QString, DesktopEntry> m_byAnyName; // lower-cased file name, its last piece, StartupWMClass
    QList<DesktopEntry> m_listed;             // shown in menus, in search order
};

} // namespace quorvane

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvane {

// An installed application that can open a kind of file.
struct ApplicationChoice {
    QString id;          // the desktop entry's id, e.g. "org.xfce.mousepad.desktop"
    QString name;        // the name the desktop shows
    QStringList iconNames; // icon theme names, best first; may be empty
    QString iconFile;    // an icon given as a file path, when it is one
    bool operator==(const ApplicationChoice&) const = default;
};

// Opens files in other applications, the way the desktop's file manager
// does. Files are handed over as file lists, never as command text.
// Main thread.
class ApplicationOpener {
public:
    virtual ~ApplicationOpener() = default;

    // The applications that can open the file at `path`, in the order the
    // desktop ranks them (its default first). Empty when there are none.
    virtual QList<ApplicationChoice> applicationsFor(const QString& path) = 0;

    // Opens `path` in the application with `applicationId`. False, with
    // `error` saying why, when the application is unknown or could not
    // start.
    virtual bool openWith(const QString& applicationId, const QString& path, QString* error = nullptr) = 0;

    // Opens `path` in the desktop's default application for its kind.
    virtual bool openWithDefault(const QString& path, QString* error = nullptr) = 0;
};

} // namespace quorvane

#pragma once

#include <QImage>
#include <QString>

namespace quorvane {

// The desktop's icon for a file, as the file manager would show it: the
// icon theme's picture for the file's MIME type, rendered as a QImage.
class FileIcons {
public:
    // Always a picture of side x side pixels. Icon themes are only read on
    // the GUI thread (Qt's theme loader is not thread-safe); other threads
    // get an icon already rendered for the same type, else a plain drawn
    // document or folder.
    static QImage forPath(const QString& path, int side = 32);

    // The drawn picture used when no theme icon is available.
    static QImage genericIcon(bool folder, int side = 32);
};

} // namespace quorvane

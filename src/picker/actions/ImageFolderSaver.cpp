#include "picker/actions/ImageFolderSaver.h"

#include "platform/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace quorvane {

namespace {

// How many numbered names are tried before giving up on a folder that
// holds them all.
constexpr int kMaxNumberedNames = 10000;

} // namespace

QString ImageFolderSaver::baseName(const QDateTime& now, const QLocale& locale)
{
    // The long format is the medium one with the time zone added.
    static const QRegularExpression zone(QStringLiteral(R"(\s*t+\s*)"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.replace(zone, QStringLiteral(" "));
    QString time = locale.toString(now.toLocalTime().time(), format.trimmed());
    time.replace(u':', u'.');
    return QStringLiteral("Quorvane ") + time;
}

std::optional<QString> ImageFolderSaver::save(const QByteArray& png, const QString& folder, const QString& baseName,
                                              QString* error)
{
    const auto fail = [error](const QString& why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (png.isEmpty())
        return fail(QStringLiteral("no picture data"));
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return fail(QStringLiteral("the folder could not be made"));

    const QDir dir(folder);
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const QString name = n == 1 ? baseName + QStringLiteral(".png")
                                    : QStringLiteral("%1 %2.png").arg(baseName).arg(n);
        const QString path = dir.filePath(name);
        // The name is claimed with an exclusive create, so that a file
        // appearing meanwhile (another save in the same second) is never
        // replaced; the picture then goes in whole or not at all.
        QFile claim(path);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (claim.exists())
                continue;
            return fail(claim.errorString());
        }
        claim.close();
        QString why;
        if (!AtomicFileWriter::write(path, png, &why, AtomicFileWriter::sharedReadable)) {
            QFile::remove(path);
            return fail(why);
        }
        return path;
    }
    return fail(QStringLiteral("no free file name"));
}

} // namespace quorvane

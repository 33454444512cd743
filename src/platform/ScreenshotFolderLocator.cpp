#include "platform/ScreenshotFolderLocator.h"

#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace quorvane {

namespace {

// Config files are a few hundred bytes; a huge one is not what we expect.
constexpr qint64 maxConfigBytes = 1 << 20;

QStringList configLines(const QString& path)
{
    QFile file(path);
    if (file.size() > maxConfigBytes || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// KConfig writes a few characters as backslash escapes.
QString unescapeKConfig(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out.append(c);
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's': out.append(QLatin1Char(' ')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case 'n': out.append(QLatin1Char('\n')); break;
        case 'r': out.append(QLatin1Char('\r')); break;
        default: out.append(next); break;
        }
    }
    return out;
}

// The value of `key` in `[group]` of a KConfig-style file; empty when absent.
QString kconfigValue(const QStringList& lines, const QString& group, const QString& key)
{
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            continue;
        }
        if (!inGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key)
            return unescapeKConfig(line.mid(eq + 1).trimmed());
    }
    return {};
}

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

ScreenshotFolderLocator::ScreenshotFolderLocator(const UserFolders& folders, QString homeDir, QString configHome)
    : m_folders(&folders), m_home(QDir::cleanPath(std::move(homeDir))), m_configHome(std::move(configHome))
{
}

ScreenshotFolderLocator ScreenshotFolderLocator::fromEnvironment(const UserFolders& folders)
{
    const QString home = QDir::homePath();
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // The XDG rules ignore relative paths.
    const QString configHome = config.startsWith('/') ? QString::fromLocal8Bit(config)
                                                      : home + QStringLiteral("/.config");
    return ScreenshotFolderLocator(folders, home, configHome);
}

ScreenshotFolderLocator::Choice ScreenshotFolderLocator::choose() const
{
    Choice choice;
    const auto firstThere = [&choice](const QString& candidate) {
        if (isFolder(candidate))
            return true;
        choice.awaited.append(candidate);
        return false;
    };
    if (const QString configured = configuredByScreenshotTool(); !configured.isEmpty() && firstThere(configured)) {
        choice.folder = configured;
        return choice;
    }
    const QString pictures = QDir::cleanPath(m_folders->path(UserFolders::Folder::pictures));
    if (!pictures.isEmpty()) {
        const QString screenshots = pictures + QStringLiteral("/Screenshots");
        if (firstThere(screenshots)) {
            choice.folder = screenshots;
            return choice;
        }
        // A user folder set to the home folder itself means "not used"; the
        // whole home folder is no screenshot folder.
        if (pictures != m_home && firstThere(pictures)) {
            choice.folder = pictures;
            return choice;
        }
    }
    choice.folder = m_folders->path(UserFolders::Folder::desktop);
    return choice;
}

QString ScreenshotFolderLocator::configuredByScreenshotTool() const
{
    const QStringList lines = configLines(m_configHome + QStringLiteral("/spectaclerc"));
    if (lines.isEmpty())
        return {};
    // Current versions keep it under [ImageSave], older ones under [Save].
    QString value = kconfigValue(lines, QStringLiteral("ImageSave"), QStringLiteral("imageSaveLocation"));
    if (value.isEmpty())
        value = kconfigValue(lines, QStringLiteral("Save"), QStringLiteral("defaultSaveLocation"));
    if (value.isEmpty())
        return {};
    // Stored as a URL; a plain path or one starting with a tilde is taken
    // too. Anything not on this machine (smb://, ...) cannot be scanned.
    QString path;
    if (value == QLatin1String("~") || value.startsWith(QLatin1String("~/")))
        path = m_home + value.mid(1);
    else if (value.startsWith(QLatin1Char('/')))
        path = value;
    else if (const QUrl url(value); url.isLocalFile())
        path = url.toLocalFile();
    if (path.isEmpty())
        return {};
    return QDir::cleanPath(path);
}

} // namespace quorvane

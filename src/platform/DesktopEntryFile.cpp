// GLib's headers come before Qt's (see gio/GioApplicationOpener.cpp).
#include <glib.h>

#include "platform/DesktopEntryFile.h"

#include <QFile>
#include <QFileInfo>

namespace quorvane {

namespace {

constexpr const char* mainGroup = "Desktop Entry";

struct KeyFile {
    GKeyFile* file = g_key_file_new();
    ~KeyFile() { g_key_file_free(file); }
    KeyFile() = default;
    KeyFile(const KeyFile&) = delete;
    KeyFile& operator=(const KeyFile&) = delete;

    // Empty when the key is missing.
    QString string(const char* key) const
    {
        gchar* value = g_key_file_get_string(file, mainGroup, key, nullptr);
        const QString text = QString::fromUtf8(value);
        g_free(value);
        return text;
    }
    QString localeString(const char* key, const QByteArray& locale) const
    {
        gchar* value = g_key_file_get_locale_string(file, mainGroup, key, locale.constData(), nullptr);
        const QString text = QString::fromUtf8(value);
        g_free(value);
        return text;
    }
    // False when missing or not a boolean.
    bool isTrue(const char* key) const { return g_key_file_get_boolean(file, mainGroup, key, nullptr); }
    // False when missing or not a boolean.
    bool isFalse(const char* key) const
    {
        GError* error = nullptr;
        const bool value = g_key_file_get_boolean(file, mainGroup, key, &error);
        const bool read = !error;
        g_clear_error(&error);
        return read && !value;
    }
    bool load(const QString& path)
    {
        // Every translation is kept: the language asked for need not be
        // the one GLib takes from the environment.
        return g_key_file_load_from_file(file, QFile::encodeName(path).constData(), G_KEY_FILE_KEEP_TRANSLATIONS,
                                         nullptr)
               && g_key_file_has_group(file, mainGroup);
    }
};

} // namespace

std::optional<DesktopEntry> readDesktopEntry(const QString& path, const QString& locale)
{
    KeyFile keys;
    if (!keys.load(path))
        return std::nullopt;
    // A file without a Type is taken as an application.
    const QString type = keys.string("Type");
    if (keys.isTrue("Hidden") || (!type.isEmpty() && type != QLatin1String("Application")))
        return std::nullopt;
    DesktopEntry entry;
    entry.path = path;
    entry.id = QFileInfo(path).completeBaseName();
    // Name[ll_CC], then Name[ll], then Name.
    entry.name = keys.localeString("Name", locale.toUtf8());
    entry.icon = keys.string("Icon");
    entry.startupWMClass = keys.string("StartupWMClass");
    entry.noDisplay = keys.isTrue("NoDisplay");
    return entry;
}

std::optional<bool> isAutostartEntrySwitchedOff(const QString& path)
{
    KeyFile keys;
    if (!keys.load(path))
        return std::nullopt;
    return keys.isTrue("Hidden") || keys.isFalse("X-GNOME-Autostart-enabled");
}

} // namespace quorvane

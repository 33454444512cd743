// GIO's headers name struct members "signals"; they come before Qt's.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/gio/GioApplicationOpener.h"

#include <QFileInfo>

namespace quorvane {

namespace {

// Owns one GObject reference and drops it at the end of the scope, so early returns need no unref.
// It takes the reference over without adding one, so pass only a pointer whose reference is yours;
// null is allowed. Copies are deleted because two owners would unref the same reference twice.
template <typename T>
struct GObjectRef {
    T* p = nullptr;
    explicit GObjectRef(T* object) : p(object) {}
    ~GObjectRef()
    {
        if (p)
            g_object_unref(p);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
};

// Frees the error after copying its message, so the caller must not use the pointer again.
QString takeError(GError* error)
{
    if (!error)
        return QStringLiteral("unknown error");
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

void setError(QString* out, const QString& message)
{
    if (out)
        *out = message;
}

// The kind of the file as the desktop names it (a MIME type on Linux).
QByteArray contentTypeOf(const QString& path)
{
    GObjectRef<GFile> file(g_file_new_for_path(QFile::encodeName(path).constData()));
    // The reason for a failure is not asked for: a null info simply leads to the guess from the
    // name below.
    GObjectRef<GFileInfo> info(g_file_query_info(file.p, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (info.p) {
        // The string belongs to info, so it is copied before info is released on return.
        if (const char* type = g_file_info_get_content_type(info.p))
            return QByteArray(type);
    }
    // A file gone meanwhile: its name still tells its kind.
    gboolean uncertain = false;
    // No file data is passed, only the name, so this works for a path that no longer exists. The
    // result is a new string that must be freed.
    gchar* guessed = g_content_type_guess(QFile::encodeName(path).constData(), nullptr, 0, &uncertain);
    const QByteArray type(guessed ? guessed : "application/octet-stream");
    g_free(guessed);
    return type;
}

// Fills iconNames for a themed icon or iconFile for an icon stored in a file. Other kinds of icon,
// and null, leave the choice as it was.
void describeIcon(GIcon* icon, ApplicationChoice& choice)
{
    if (!icon)
        return;
    if (G_IS_THEMED_ICON(icon)) {
        // The array ends with a null pointer and belongs to the icon, so only the names are copied
        // and nothing is freed.
        if (const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon)))
            for (; *names; ++names)
                choice.iconNames.append(QString::fromUtf8(*names));
    } else if (G_IS_FILE_ICON(icon)) {
        // The path is null when the file has no local path; otherwise it is a new string to free.
        if (gchar* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)))) {
            choice.iconFile = QFile::decodeName(path);
            g_free(path);
        }
    }
}

} // namespace

QList<ApplicationChoice> GioApplicationOpener::applicationsFor(const QString& path)
{
    const QByteArray type = contentTypeOf(path);
    QList<ApplicationChoice> choices;
    // The list and a reference to each entry are owned here, and both are released together after
    // the loop. The id, names and icon are borrowed from an entry, so they are copied into the
    // choice before that.
    GList* all = g_app_info_get_all_for_type(type.constData());
    for (GList* node = all; node; node = node->next) {
        auto* info = static_cast<GAppInfo*>(node->data);
        // An entry without an id is skipped, since openWith() could not find it again.
        const char* id = g_app_info_get_id(info);
        // Applications the desktop hides from menus are not offered.
        if (!id || !g_app_info_should_show(info))
            continue;
        ApplicationChoice choice;
        choice.id = QString::fromUtf8(id);
        const char* name = g_app_info_get_display_name(info);
        choice.name = QString::fromUtf8(name ? name : g_app_info_get_name(info));
        describeIcon(g_app_info_get_icon(info), choice);
        choices.append(choice);
    }
    g_list_free_full(all, g_object_unref);
    return choices;
}

bool GioApplicationOpener::openWith(const QString& applicationId, const QString& path, QString* error)
{
    GObjectRef<GDesktopAppInfo> info(g_desktop_app_info_new(applicationId.toUtf8().constData()));
    if (!info.p) {
        setError(error, QStringLiteral("no application \"%1\"").arg(applicationId));
        return false;
    }
    GObjectRef<GFile> file(g_file_new_for_path(QFile::encodeName(path).constData()));
    // The list only borrows the file, which its GObjectRef releases. Hence the plain g_list_free()
    // below: freeing the elements too would unref the file twice.
    GList* files = g_list_append(nullptr, file.p);
    GError* failure = nullptr;
    const bool ok = g_app_info_launch(G_APP_INFO(info.p), files, nullptr, &failure);
    g_list_free(files);
    // takeError() runs even when the caller passed no error pointer, so the GError is freed either
    // way.
    if (!ok)
        setError(error, takeError(failure));
    return ok;
}

bool GioApplicationOpener::openWithDefault(const QString& path, QString* error)
{
    GObjectRef<GFile> file(g_file_new_for_path(QFile::encodeName(path).constData()));
    gchar* uri = g_file_get_uri(file.p);
    GError* failure = nullptr;
    const bool ok = g_app_info_launch_default_for_uri(uri, nullptr, &failure);
    g_free(uri);
    if (!ok)
        setError(error, takeError(failure));
    return ok;
}

} // namespace quorvane

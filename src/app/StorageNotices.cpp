/*
 * Words each storage problem for the user and passes it to the callback given at construction.
 * Every public method only composes a title and a text; tell() alone decides whether they are
 * shown, by looking up the kind in m_told. That set is never emptied, so a second notice of a kind
 * is dropped even when its path or error differs.
 */
#include "app/StorageNotices.h"

namespace quorvane {

namespace {

QString reason(const QString& error)
{
    // The leading space belongs to the result, so a sentence reads "history (disk full)." with an
    // error and "history." without one.
    return error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error);
}

} // namespace

StorageNotices::StorageNotices(Show show) : m_show(std::move(show)) {}

void StorageNotices::historyKeptAside(const QString& path)
{
    tell(Kind::HistoryKeptAside, QStringLiteral("Clipboard History Kept Aside"),
         QStringLiteral("Quorvane could not read all of your clipboard history. The file as it was is kept "
                        "as \u201C%1\u201D, and Quorvane goes on with what it could read.")
             .arg(path));
}

void StorageNotices::historyNotSaved(const QString& error, const QString& folder)
{
    // Both values go into one arg() call, which fills the places in a single pass: a "%2" inside
    // the error text stays as it is. Chained calls would replace it with the folder.
    tell(Kind::HistoryNotSaved, QStringLiteral("Clipboard History Not Saved"),
         QStringLiteral("Quorvane cannot save your clipboard history%1. What you copy is kept until Quorvane "
                        "quits. Check that the disk has free space and that \u201C%2\u201D can be written.")
             .arg(reason(error), folder));
}

void StorageNotices::settingsKeptAside(const QString& path, const QString& settingsFile)
{
    // The same path twice means the file was not moved, so the text must not speak of a kept copy.
    // Both wordings share one kind, so a run shows at most one of them.
    if (path == settingsFile) {
        tell(Kind::SettingsKeptAside, QStringLiteral("Settings Not Read"),
             QStringLiteral("Quorvane could not read its settings in \u201C%1\u201D and uses the default "
                            "settings. The file is left as it is, and changes are kept until Quorvane quits.")
                 .arg(settingsFile));
        return;
    }
    tell(Kind::SettingsKeptAside, QStringLiteral("Settings Kept Aside"),
         QStringLiteral("Quorvane could not read its settings and uses the default settings. The file as it "
                        "was is kept as \u201C%1\u201D.")
             .arg(path));
}

void StorageNotices::settingsNotSaved(const QString& error, const QString& settingsFile)
{
    tell(Kind::SettingsNotSaved, QStringLiteral("Settings Not Saved"),
         QStringLiteral("Quorvane cannot save its settings%1. Your changes apply until Quorvane quits. Check "
                        "that the disk has free space and that \u201C%2\u201D can be written.")
             .arg(reason(error), settingsFile));
}

void StorageNotices::boardsKeptAside(const QString& path)
{
    tell(Kind::BoardsKeptAside, QStringLiteral("Boards Kept Aside"),
         QStringLiteral("Quorvane could not read all of your boards. The file as it was is kept as \u201C%1\u201D, "
                        "and Quorvane goes on with the boards it could read.")
             .arg(path));
}

void StorageNotices::boardsNotSaved(const QString& error, const QString& folder)
{
    tell(Kind::BoardsNotSaved, QStringLiteral("Boards Not Saved"),
         QStringLiteral("Quorvane cannot save your boards%1. Your changes are kept until Quorvane quits. Check "
                        "that the disk has free space and that \u201C%2\u201D can be written.")
             .arg(reason(error), folder));
}

void StorageNotices::tell(Kind kind, const QString& title, const QString& text)
{
    if (m_told.contains(int(kind)) || !m_show)
        return;
    // Recorded before the callback runs, so a failure of the same kind reported while the notice
    // is being shown does not open a second one. Other kinds are still let through.
    m_told.insert(int(kind));
    m_show(title, text);
}

} // namespace quorvane

#pragma once

#include "store/ClipboardItem.h"

#include <QString>
#include <QUuid>

namespace quorvane {

class NotesAndReminders;

// "Add to Reminders" and "Add to Notes": an item handed to the system's
// reminder or note application, off the main thread because that waits for
// the other application. Success highlights the item's row; failure shows
// a short message and is logged. Neither touches the history or the
// clipboard. Offered only where the system has such applications.
class NotesAndRemindersActions {
public:
    explicit NotesAndRemindersActions(NotesAndReminders* service);

    bool remindersAvailable() const;
    bool notesAvailable() const;

    void addToReminders(const ClipboardItem& item);
    void addToNotes(const ClipboardItem& item);

    // The reminder's title: the first line of the trimmed text that holds
    // more than blanks, as written, cut to 100 characters; "Quorvane item"
    // when there is none.
    static QString reminderTitle(const QString& text);
    // The note's body: the trimmed text, its lines kept.
    static QString noteBody(const QString& text);

    static QString remindersFailedMessage() { return QStringLiteral("Couldn't add to Reminders"); }
    static QString notesFailedMessage() { return QStringLiteral("Couldn't add to Notes"); }

private:
    enum class Target { reminders, notes };
    void run(Target target, const QUuid& itemId, const QString& text);

    NotesAndReminders* m_service;
};

} // namespace quorvane

/*
 * Both add calls end in one private add(), which under the mutex either fails with a fixed text or
 * appends to the list for its kind, and the getters copy those lists under the same mutex.
 */
#pragma once

#include "platform/NotesAndReminders.h"

#include <QMutex>
#include <QStringList>

namespace quorvane {

// Records what was added; the test decides availability and failure.
// Callable from any thread.
class FakeNotesAndReminders : public NotesAndReminders {
public:
    bool remindersAvailable() const override { return available; }
    bool notesAvailable() const override { return available; }
    bool addReminder(const QString& title, QString* error = nullptr) override { return add(reminders, title, error); }
    bool addNote(const QString& body, QString* error = nullptr) override { return add(notes, body, error); }

    QStringList addedReminders() const
    {
        QMutexLocker lock(&mutex);
        return reminders;
    }
    QStringList addedNotes() const
    {
        QMutexLocker lock(&mutex);
        return notes;
    }

    bool available = true;
    bool fails = false;

private:
    bool add(QStringList& list, const QString& text, QString* error)
    {
        QMutexLocker lock(&mutex);
        // A failing call leaves the list untouched, so the getters return only texts whose add
        // returned true.
        if (fails) {
            // The caller may pass no error pointer; the false result is then its only sign.
            if (error)
                *error = QStringLiteral("code -1743");
            return false;
        }
        list.append(text);
        return true;
    }

    mutable QMutex mutex;
    QStringList reminders;
    QStringList notes;
};

} // namespace quorvane

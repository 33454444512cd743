#pragma once

#include <QString>

namespace quorvane {

// The system's note and reminder applications, which an item can be added
// to. A desktop without them reports both unavailable, and nothing offers
// them.
class NotesAndReminders {
public:
    virtual ~NotesAndReminders() = default;

    virtual bool remindersAvailable() const = 0;
    virtual bool notesAvailable() const = 0;

    // A new reminder titled `title` / a new note holding `body`. False, with
    // `error` saying why, when it could not be added. May wait for the
    // other application: call it off the main thread.
    virtual bool addReminder(const QString& title, QString* error = nullptr) = 0;
    virtual bool addNote(const QString& body, QString* error = nullptr) = 0;
};

// Linux desktops have no such applications to hand items to.
class UnavailableNotesAndReminders : public NotesAndReminders {
public:
    bool remindersAvailable() const override { return false; }
    bool notesAvailable() const override { return false; }
    bool addReminder(const QString&, QString* error = nullptr) override { return unavailable(error); }
    bool addNote(const QString&, QString* error = nullptr) override { return unavailable(error); }

private:
    static bool unavailable(QString* error)
    {
        if (error)
            *error = QStringLiteral("not available on this system");
        return false;
    }
};

} // namespace quorvane

#pragma once

#include <QString>

class QMessageBox;

namespace quorvane {

// What a message to the user is about; it chooses the box's icon.
enum class NoticeKind {
    information,   // an answer or a fact, nothing is wrong
    warning,       // something does not work as the user expects
};

// The plain message boxes of the application shell.
class UserNotice {
public:
    // A box with the kind's icon and an OK button, deleted once closed.
    // Not yet shown.
    static QMessageBox* create(NoticeKind kind, const QString& title, const QString& text);
    // Shows such a box without waiting for it: no other window is blocked.
    static void show(NoticeKind kind, const QString& title, const QString& text);
    // True when "Restart Now" was chosen; "Later" and closing say no.
    static bool askRestart(const QString& title, const QString& text);
};

} // namespace quorvane

/*
 * Turns an item's text into a reminder title or a note body and hands it to the platform service
 * on a pool thread. The text is prepared on the calling thread, and the outcome is queued back to
 * the notifications object, which announces success or failure.
 */
#include "picker/actions/NotesAndRemindersActions.h"

#include "platform/NotesAndReminders.h"
#include "store/DiagnosticLogger.h"
#include "ui/AppNotifications.h"

#include <QRegularExpression>
#include <QThreadPool>

namespace quorvane {

namespace {

// Counted in UTF-16 code units, so an emoji outside the basic plane takes two.
constexpr int kMaxTitleLength = 100;

} // namespace

NotesAndRemindersActions::NotesAndRemindersActions(NotesAndReminders* service) : m_service(service) {}

bool NotesAndRemindersActions::remindersAvailable() const
{
    // A null service counts as unavailable.
    return m_service && m_service->remindersAvailable();
}

bool NotesAndRemindersActions::notesAvailable() const
{
    return m_service && m_service->notesAvailable();
}

QString NotesAndRemindersActions::reminderTitle(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    static const QRegularExpression horizontalBlanks(QStringLiteral("^[ \\t]*$"));
    // Trimmed text starts with a non-blank, so "  \n Milk\nEggs" gives "Milk". Text of blanks
    // alone splits into one empty line, which is skipped, and the fallback below is used.
    for (const QString& line : text.trimmed().split(lineBreak)) {
        if (horizontalBlanks.match(line).hasMatch())
            continue;
        // With 99 letters followed by an emoji, the cut leaves half of the emoji at the end, and
        // the title shrinks to 99 units.
        QString title = line.left(kMaxTitleLength);
        // Never half a character.
        if (title.size() == kMaxTitleLength && title.back().isHighSurrogate())
            title.chop(1);
        return title;
    }
    return QStringLiteral("Quorvane item");
}

QString NotesAndRemindersActions::noteBody(const QString& text)
{
    return text.trimmed();
}

void NotesAndRemindersActions::addToReminders(const ClipboardItem& item)
{
    run(Target::reminders, item.id, reminderTitle(item.content.toString()));
}

void NotesAndRemindersActions::addToNotes(const ClipboardItem& item)
{
    run(Target::notes, item.id, noteBody(item.content.toString()));
}

void NotesAndRemindersActions::run(Target target, const QUuid& itemId, const QString& text)
{
    if (!m_service)
        return;
    // The job captures the service pointer and copies of the values, not this object, so only the
    // service has to outlive it.
    NotesAndReminders* service = m_service;
    QThreadPool::globalInstance()->start([service, target, itemId, text] {
        QString error;
        const bool added = target == Target::reminders ? service->addReminder(text, &error)
                                                       : service->addNote(text, &error);
        // Back on the main thread, where the notifications live.
        QMetaObject::invokeMethod(
            &AppNotifications::shared(),
            [target, itemId, added, error] {
                if (added) {
                    Q_EMIT AppNotifications::shared().actionConfirmed(itemId);
                    return;
                }
                // The service's error text goes to the log alone; the user sees the fixed message.
                const bool reminders = target == Target::reminders;
                DiagnosticLogger::shared().logError(reminders ? QStringLiteral("reminders_add") : QStringLiteral("notes_add"),
                                                    error);
                Q_EMIT AppNotifications::shared().actionError(reminders ? remindersFailedMessage()
                                                                        : notesFailedMessage());
            },
            Qt::QueuedConnection);
    });
}

} // namespace quorvane

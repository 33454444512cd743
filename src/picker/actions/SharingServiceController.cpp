/*
 * Builds the share menu for one item and carries out the entry the user picks. share reduces the
 * item to a ShareSubject, finds a path for the opener, and connects the entries to email and
 * openWithDefault. Each entry keeps its own copy of the subject or path, so the item may be gone
 * by the time of the click.
 */
#include "picker/actions/SharingServiceController.h"

#include "platform/ApplicationOpener.h"
#include "platform/MailComposer.h"
#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"
#include "ui/AppNotifications.h"
#include "ui/SymbolIcons.h"

#include <QMenu>

namespace quorvane {

SharingServiceController::SharingServiceController(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

void SharingServiceController::share(const ClipboardItem& item, const std::optional<QString>& imageCopy,
                                     const QPoint& globalPos)
{
    const ShareSubject subject = ShareSubject::of(item, imageCopy);
    std::optional<QString> openable;
    // Without an opener no text copy is written. With one, a text needs a file first, as the
    // opener takes a path; if writing fails, the entry is left out.
    if (m_services.opener) {
        if (subject.kind == ShareSubject::Kind::text)
            openable = m_services.temp.writeTextCopy(item); // logs a failed write
        else
            openable = subject.path;
    }

    // The menu has no parent and deletes itself once closed. m_menu is a QPointer, so it turns
    // null then instead of dangling.
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Share"));
    if (m_services.mail) {
        QAction* email = menu->addAction(SymbolIcons::icon(QStringLiteral("envelope")), emailTitle());
        email->setToolTip(QStringLiteral("Email"));
        connect(email, &QAction::triggered, this, [this, subject] { this->email(subject); });
    }
    if (openable) {
        QAction* open = menu->addAction(SymbolIcons::icon(QStringLiteral("arrow.up.forward.app")), openTitle());
        open->setToolTip(openTitle());
        const QString path = *openable;
        connect(open, &QAction::triggered, this, [this, path] { openWithDefault(path); });
    }
    m_menu = menu;
    // With neither service, or with no mail and a failed text copy, there is nothing to show;
    // closing the menu also frees it.
    if (menu->isEmpty()) {
        menu->close();
        return;
    }
    // Returns at once; the chosen entry runs later from the event loop.
    menu->popup(globalPos);
}

QMenu* SharingServiceController::menu() const
{
    return m_menu;
}

void SharingServiceController::email(const ShareSubject& subject)
{
    if (!m_services.mail)
        return;
    MailDraft draft;
    if (subject.kind == ShareSubject::Kind::text)
        draft.body = subject.text;
    else
        draft.attachments = {subject.path};
    DiagnosticLogger::shared().log(QStringLiteral("SHARE_EMAIL"),
                                   {{QStringLiteral("kind"), subject.kind == ShareSubject::Kind::text ? QStringLiteral("text")
                                                             : subject.kind == ShareSubject::Kind::image ? QStringLiteral("image")
                                                                                                          : QStringLiteral("file")}});
    // The callback captures nothing, so it does not depend on this controller still being there
    // when the composer answers.
    m_services.mail->compose(draft, [](bool ok, const QString& error) {
        if (ok)
            return;
        DiagnosticLogger::shared().logError(QStringLiteral("Email draft failed"), error);
        // The reason is the composer's own plain words (no mail program,
        // a text with nowhere to be attached from): the user can act on it.
        Q_EMIT AppNotifications::shared().actionError(
            QStringLiteral("Couldn't open an email draft") + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
    });
}

void SharingServiceController::openWithDefault(const QString& path)
{
    QString error;
    // Without an opener nothing happens and nothing is reported. On failure the detail goes to the
    // log and the user gets a general message.
    if (m_services.opener && !m_services.opener->openWithDefault(path, &error)) {
        DiagnosticLogger::shared().logError(QStringLiteral("Open with default application failed"), error);
        Q_EMIT AppNotifications::shared().actionError(QStringLiteral("Couldn't open the file"));
    }
}

} // namespace quorvane

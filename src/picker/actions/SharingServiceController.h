#pragma once

#include "picker/actions/ShareSubject.h"
#include "picker/preview/ToolTempFiles.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class QMenu;

namespace quorvane {

class ApplicationOpener;
class MailComposer;
struct ClipboardItem;

// "Share…": the share services Linux offers for an item, as a small menu
// where the user asked for it: an e-mail draft in the user's mail program
// (the text as its body, a file or picture attached), and the default
// application for the item's kind. Failures are told to the user.
class SharingServiceController : public QObject {
    Q_OBJECT
public:
    struct Services {
        MailComposer* mail = nullptr;        // none: no "Email…"
        ApplicationOpener* opener = nullptr; // none: no default application
        ToolTempFiles temp;
    };

    explicit SharingServiceController(Services services, QObject* parent = nullptr);

    static QString emailTitle() { return QStringLiteral("Email\u2026"); }
    static QString openTitle() { return QStringLiteral("Open with Default Application"); }

    // Builds the share menu for the item (`imageCopy`: its picture's file)
    // and opens it at `globalPos`. A text that cannot be written to a file
    // offers no default application.
    void share(const ClipboardItem& item, const std::optional<QString>& imageCopy, const QPoint& globalPos);
    // The menu built by the last share(), while it exists.
    QMenu* menu() const;

    // The two services, as the menu's entries run them.
    void email(const ShareSubject& subject);
    void openWithDefault(const QString& path);

private:
    Services m_services;
    QPointer<QMenu> m_menu;
};

} // namespace quorvane

#pragma once

#include <QString>
#include <QUrl>

namespace quorvane {

// The e-mail the report form offers when a report could not be sent: a
// mailto address with the subject and a body that carries the description,
// the reply address and the facts the report would have sent.
class ReportMail {
public:
    // The maker's address; the form names it when no mail program opens.
    static QString contactAddress() { return QStringLiteral("support@quorvane.app"); }

    struct Facts {
        QString appVersion;
        QString operatingSystem;
        QString hardware;
    };

    static QString body(const QString& description, const QString& replyEmail, int attachmentCount,
                        bool includedLog, const Facts& facts);
    // An invalid URL only when one cannot be composed.
    static QUrl url(const QString& description, const QString& replyEmail, int attachmentCount, bool includedLog,
                    const Facts& facts);
};

} // namespace quorvane

/*
 * Composes the fallback e-mail. url() takes the plain text from body() and puts it,
 * percent-encoded, into a mailto address next to a fixed subject. body() writes the reply address
 * first if there is one, then the description, the program and machine facts, and notes on what
 * could not be attached.
 */
#include "report/core/ReportMail.h"

namespace quorvane {

QString ReportMail::body(const QString& description, const QString& replyEmail, int attachmentCount,
                        bool includedLog, const Facts& facts)
{
    QString text;
    if (!replyEmail.isEmpty())
        text += QStringLiteral("Reply to: ") + replyEmail + QLatin1Char('\n');
    text += description;
    text += QStringLiteral("\n\n\u2014\nQuorvane ") + facts.appVersion + QStringLiteral(" \u00B7 ") + facts.operatingSystem
            + QStringLiteral(" \u00B7 ") + facts.hardware;
    text += QStringLiteral("\n(Sent by email because the in-app report couldn't be sent automatically.");
    if (includedLog)
        text += QStringLiteral(" The diagnostic log could not be attached automatically.");
    text += QStringLiteral(")\n");
    if (attachmentCount >= 1) {
        // One suffix serves both nouns: 1 gives "1 screenshot" and "image", 3 gives "3
        // screenshots" and "images".
        const QString plural = attachmentCount == 1 ? QString() : QStringLiteral("s");
        text += QStringLiteral("\nYour ") + QString::number(attachmentCount) + QStringLiteral(" screenshot") + plural
                + QStringLiteral(" couldn't be attached automatically \u2014 you can drag the same image") + plural
                + QStringLiteral(" into this email, or try Send in the app again later.\n");
    }
    return text;
}

QUrl ReportMail::url(const QString& description, const QString& replyEmail, int attachmentCount, bool includedLog,
                    const Facts& facts)
{
    // Every character that means something in a query is encoded, so that
    // a "&" or "=" in the description cannot end the body early.
    const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(contactAddress());
    // Only the values are encoded, so the "=" and "&" written here keep separating the fields,
    // while "a&b" in a description becomes "a%26b". StrictMode takes the text as already encoded.
    url.setQuery(QStringLiteral("subject=") + encoded(QStringLiteral("Quorvane bug report")) + QStringLiteral("&body=")
                     + encoded(body(description, replyEmail, attachmentCount, includedLog, facts)),
                 QUrl::StrictMode);
    return url;
}

} // namespace quorvane

/*
 * Turns the fields of one report into the JSON bytes to post.
 */
#include "report/core/ReportPayload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvane {

QByteArray ReportPayload::toJson() const
{
    // QJsonObject sorts its keys, so the output does not follow this order; a null QString is
    // written as "".
    QJsonObject object{
        {QStringLiteral("description"), description},
        {QStringLiteral("email"), email},
        {QStringLiteral("appVersion"), appVersion},
        {QStringLiteral("macosVersion"), macosVersion},
        {QStringLiteral("hardware"), hardware},
        {QStringLiteral("log"), log},
        {QStringLiteral("images"), QJsonArray::fromStringList(images)},
        {QStringLiteral("state"), state},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace quorvane

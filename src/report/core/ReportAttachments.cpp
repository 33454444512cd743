/*
 * Keeps a form's screenshots under fresh ids and emits changed() only when the list has really
 * changed.
 */
#include "report/core/ReportAttachments.h"

namespace quorvane {

ReportAttachments::ReportAttachments(QObject* parent)
    : QObject(parent)
{
}

bool ReportAttachments::append(const QImage& image)
{
    if (!hasRoom() || image.isNull())
        return false;
    m_items.append({QUuid::createUuid(), image});
    Q_EMIT changed();
    return true;
}

void ReportAttachments::remove(const QUuid& id)
{
    // An unknown id removes nothing, so it emits nothing.
    if (m_items.removeIf([&](const ReportAttachment& a) { return a.id == id; }) > 0)
        Q_EMIT changed();
}

} // namespace quorvane

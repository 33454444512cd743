/*
 * Records lookups and openings, and answers from the test's settings without starting anything.
 */
#include "platform/fake/FakeApplicationOpener.h"

#include <QFileInfo>

namespace quorvane {

QList<ApplicationChoice> FakeApplicationOpener::applicationsFor(const QString& path)
{
    m_lookups.append(path);
    // suffix() is the part after the last dot: "a.tar.GZ" looks up "gz", and an extension that was
    // not set gives an empty list.
    return m_apps.value(QFileInfo(path).suffix().toLower());
}

bool FakeApplicationOpener::openWith(const QString& applicationId, const QString& path, QString* error)
{
    m_openings.append({applicationId, path});
    if (m_fails && error)
        *error = QStringLiteral("could not start");
    return !m_fails;
}

bool FakeApplicationOpener::openWithDefault(const QString& path, QString* error)
{
    return openWith(QString(), path, error);
}

} // namespace quorvane

#pragma once

#include "platform/ApplicationOpener.h"

#include <QHash>

namespace quorvane {

// Applications by file name extension, set by the test; every opening is
// recorded instead of done.
class FakeApplicationOpener : public ApplicationOpener {
public:
    struct Opening {
        QString applicationId; // empty: the default application
        QString path;
        bool operator==(const Opening&) const = default;
    };

    QList<ApplicationChoice> applicationsFor(const QString& path) override;
    bool openWith(const QString& applicationId, const QString& path, QString* error = nullptr) override;
    bool openWithDefault(const QString& path, QString* error = nullptr) override;

    // Files whose name ends with ".<extension>" open in `apps`.
    void setApplications(const QString& extension, const QList<ApplicationChoice>& apps)
    {
        m_apps.insert(extension.toLower(), apps);
    }
    void setFails(bool fails) { m_fails = fails; }

    const QList<Opening>& openings() const { return m_openings; }
    const QStringList& lookups() const { return m_lookups; }

private:
    QHash<QString, QList<ApplicationChoice>> m_apps;
    QList<Opening> m_openings;
    QStringList m_lookups;
    bool m_fails = false;
};

} // namespace quorvane

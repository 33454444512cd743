#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QUuid>

namespace quorvane {

// One screenshot of a report, already reduced at intake.
struct ReportAttachment {
    QUuid id;
    QImage image;
};

// The screenshots of one report form, in the order their loads finished,
// never more than five. Loads run while the form stays usable, so every
// intake asks hasRoom() before it starts and append() checks again.
class ReportAttachments : public QObject {
    Q_OBJECT
public:
    static constexpr int limit = 5;

    explicit ReportAttachments(QObject* parent = nullptr);

    const QList<ReportAttachment>& items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    bool hasRoom() const { return m_items.size() < limit; }

    // False (and the image dropped) when five are already there.
    bool append(const QImage& image);
    void remove(const QUuid& id);

Q_SIGNALS:
    void changed();

private:
    QList<ReportAttachment> m_items;
};

} // namespace quorvane

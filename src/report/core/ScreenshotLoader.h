#pragma once

#include <QImage>
#include <QObject>
#include <QString>

namespace quorvane {

class ReportAttachments;

// Brings screenshots into a report: files are decoded and reduced away from
// the GUI thread, image objects are reduced, and each result joins the
// attachments if there is still room when it arrives. Loads finish in any
// order; the limit of five holds whatever the order.
class ScreenshotLoader : public QObject {
    Q_OBJECT
public:
    explicit ScreenshotLoader(ReportAttachments& attachments, QObject* parent = nullptr);
    ~ScreenshotLoader() override;

    // Starts loading `path` unless five screenshots are already there.
    void addFile(const QString& path);
    // A dropped picture (not a file); unusable ones are ignored silently.
    void addImage(const QImage& image);
    int pending() const { return m_pending; }

Q_SIGNALS:
    // A file that is not a readable image.
    void notAnImage(const QString& path);
    // A load ended, whatever its outcome.
    void loadFinished();

private:
    ReportAttachments& m_attachments;
    int m_pending = 0;
    bool m_destroying = false;
};

} // namespace quorvane

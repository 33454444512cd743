#pragma once

#include "report/core/ReportPayload.h"
#include "report/core/ReportSender.h"
#include "report/core/ScreenshotEncoder.h"

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace quorvane {

// One press of Send: the screenshots are encoded away from the GUI thread,
// then the payload is put together from the facts of that moment and
// posted. Screenshots that no encoding brings under the cap are left out
// and counted in the log; the report still goes.
class ReportDelivery : public QObject {
    Q_OBJECT
public:
    // What the report says about the program, asked for once the
    // screenshots are encoded.
    struct Facts {
        QString appVersion;
        QString operatingSystem;
        QString hardware;
        QString logPath;
        QString state;
        std::optional<QUrl> endpoint;
    };
    using FactsSource = std::function<Facts()>;

    struct Request {
        QString description;   // as typed
        QString email;         // as typed
        bool includeLog = true;
        QList<QImage> images;  // at most the first five are sent
    };

    explicit ReportDelivery(FactsSource facts, QObject* parent = nullptr);
    ~ReportDelivery() override;

    ReportSender& sender() { return m_sender; }
    // The largest base64 text one screenshot may become (tests lower it).
    void setImageCap(qsizetype cap) { m_imageCap = cap; }

    // Starts the send and returns at once; finished() follows. Ignored
    // while a send runs.
    void start(const Request& request);
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void finished(bool delivered);

private:
    void encoded(const QList<std::optional<QString>>& texts);

    FactsSource m_facts;
    ReportSender m_sender;
    QFutureWatcher<QList<std::optional<QString>>> m_encoding;
    Request m_request;
    qsizetype m_imageCap = ScreenshotEncoder::maxCharacters;
    bool m_running = false;
};

} // namespace quorvane

#pragma once

#include "report/core/ReportMail.h"
#include "report/core/ReportDelivery.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvane {

class BlankTextWatch;
class MailComposer;
class ReportAttachments;
class ScreenshotLoader;
class ScreenshotSection;

// The "Report a Problem" form: a description, an optional reply address,
// whether the diagnostic log goes along, up to five screenshots, and Send.
// A report that does not go through leaves everything in place and offers
// an e-mail draft instead. Nothing of the form is stored anywhere.
class BugReportForm : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ReportDelivery::FactsSource facts;   // what the report says about the program
        ReportMail::Facts mailFacts;          // the footer's and the draft's facts
        QString logPath;                     // the file "Show Log" opens
        MailComposer* mail = nullptr;
        std::function<void(const QString& path)> openFile;
        std::function<QStringList()> chooseFiles;
        std::function<void(const QString& text)> showToast;
        // A toast with the warning sign, for a file refused; showToast's
        // look when unset.
        std::function<void(const QString& text)> showProblem;
        int transferTimeoutMs = ReportSender::defaultTransferTimeoutMs;
        qsizetype imageCap = ScreenshotEncoder::maxCharacters;
    };

    BugReportForm(const Services& services, std::function<void()> onClose, QWidget* parent = nullptr);
    ~BugReportForm() override;

    bool canSend() const;
    bool isSending() const { return m_sending; }
    bool sendFailed() const { return m_sendFailed; }
    bool mailtoOpened() const { return m_mailtoOpened; }
    bool mailtoFailed() const { return m_mailtoFailed; }

    void sendReport();
    void openMailDraft();
    void showLog();
    // Cancel: closes at once, unless a send runs.
    void cancel();

    QPlainTextEdit* descriptionEdit() const { return m_description; }
    QLineEdit* emailEdit() const { return m_email; }
    QCheckBox* includeLogBox() const { return m_includeLog; }
    QPushButton* showLogButton() const { return m_showLog; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* mailButton() const { return m_mailButton; }
    QLabel* lengthWarning() const { return m_lengthWarning; }
    QLabel* emailWarning() const { return m_emailWarning; }
    QLabel* mailOpenedLine() const { return m_mailOpenedLine; }
    QLabel* mailFailedLine() const { return m_mailFailedLine; }
    QWidget* failureRow() const { return m_failureRow; }
    ScreenshotSection* screenshots() const { return m_screenshots; }
    ReportAttachments& attachments() { return *m_attachments; }
    ScreenshotLoader& loader() { return *m_loader; }
    ReportDelivery& delivery() { return *m_delivery; }

    static QString footerText(const ReportMail::Facts& facts);
    static QString lengthWarningText(qsizetype length);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Services m_services;
    std::function<void()> m_onClose;
    ReportAttachments* m_attachments;
    ScreenshotLoader* m_loader;
    ReportDelivery* m_delivery;
    bool m_sending = false;
    bool m_sendFailed = false;
    bool m_mailtoOpened = false;
    bool m_mailtoFailed = false;

    QPlainTextEdit* m_description;
    BlankTextWatch* m_descriptionSpan;
    QLabel* m_lengthWarning;
    QLineEdit* m_email;
    QLabel* m_emailWarning;
    QCheckBox* m_includeLog;
    QPushButton* m_showLog;
    ScreenshotSection* m_screenshots;
    QWidget* m_failureRow;
    QPushButton* m_mailButton;
    QLabel* m_mailOpenedLine;
    QLabel* m_mailFailedLine;
    QPushButton* m_cancel;
    QPushButton* m_send;
};

} // namespace quorvane

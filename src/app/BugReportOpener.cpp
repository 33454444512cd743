/*
 * Builds the problem-report window and connects it to the rest of the program. Each open()
 * discards a form that is still there, collects the machine facts, wraps the outside actions in
 * callbacks and presents a new window. The opener keeps a guarded pointer to that window, and its
 * destructor deletes it.
 */
#include "app/BugReportOpener.h"

#include "app/AppInfo.h"
#include "platform/MachineFacts.h"
#include "report/core/ReportEndpoint.h"
#include "store/DiagnosticLogger.h"
#include "ui/FileChooser.h"
#include "ui/Toast.h"

#include <QDesktopServices>
#include <QUrl>

namespace quorvane {

BugReportOpener::BugReportOpener(Services services) : m_services(std::move(services)) {}

BugReportOpener::~BugReportOpener()
{
    // The QPointer reads null once the window has been destroyed elsewhere, so it is not deleted
    // twice.
    if (m_window)
        delete m_window.data();
}

void BugReportOpener::open()
{
    // Must come before m_window is pointed at the new form below, after which the earlier one
    // could no longer be reached from here.
    if (m_window)
        m_window->discard();

    BugReportForm::Services s;
    MachineFacts* machine = m_services.machine;
    const QString logPath = DiagnosticLogger::shared().logPath();
    s.mailFacts.appVersion = AppInfo::appVersion();
    s.mailFacts.operatingSystem = machine ? machine->operatingSystem() : QStringLiteral("Linux");
    s.mailFacts.hardware = machine ? machine->hardwareModel() : QStringLiteral("unknown");
    const ReportMail::Facts mailFacts = s.mailFacts;
    UserDefaults* defaults = m_services.defaults;
    // Captures copies, not `this`. Version, machine facts and log path stay as they were at
    // open(), while the state and endpoint are read afresh on each call, so `defaults` must
    // outlive the callback.
    s.facts = [stateSnapshot = m_services.stateSnapshot, mailFacts, logPath, defaults] {
        ReportDelivery::Facts facts;
        facts.appVersion = mailFacts.appVersion;
        facts.operatingSystem = mailFacts.operatingSystem;
        facts.hardware = mailFacts.hardware;
        facts.logPath = logPath;
        facts.state = stateSnapshot ? stateSnapshot() : QString();
        facts.endpoint = ReportEndpoint::current(defaults);
        return facts;
    };
    s.logPath = logPath;
    s.mail = m_services.mail;
    s.openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    s.chooseFiles = [] {
        return FileChooser::choose(
            nullptr, {FileChooser::Mode::openMany, {},
                      QStringLiteral("Choose screenshots to attach \u2014 you decide exactly what we see."),
                      {QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.tif *.tiff *.gif *.bmp)")}, {}, {}});
    };
    s.showToast = [](const QString& text) { Toast::show(text); };
    s.showProblem = [](const QString& text) { Toast::show(text, Toast::Style::problem); };

    auto* window = new BugReportWindow(s, m_services.defaults);
    m_window = window;
    window->present(*m_services.keyboard);
}

} // namespace quorvane

#pragma once

#include "report/BugReportWindow.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace quorvane {

class KeyboardOwner;
class MachineFacts;
class MailComposer;
class UserDefaults;

// Opens "Report a Problem…": a fresh form each time, an earlier one
// discarded, told what a report says about this machine and this run.
class BugReportOpener {
public:
    struct Services {
        KeyboardOwner* keyboard = nullptr;   // required: the window takes the keyboard there
        UserDefaults* defaults = nullptr;    // the form's saved frame, the report's endpoint
        MachineFacts* machine = nullptr;     // none: the report names no machine facts
        MailComposer* mail = nullptr;        // none: no e-mail draft is offered
        // The program's health as the report is sent.
        std::function<QString()> stateSnapshot;
    };

    explicit BugReportOpener(Services services);
    // The open form goes with its opener.
    ~BugReportOpener();
    BugReportOpener(const BugReportOpener&) = delete;
    BugReportOpener& operator=(const BugReportOpener&) = delete;

    void open();
    BugReportWindow* window() const { return m_window.data(); }

private:
    Services m_services;
    QPointer<BugReportWindow> m_window;
};

} // namespace quorvane

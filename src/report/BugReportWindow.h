#pragma once

#include "report/BugReportForm.h"

#include <QWidget>

namespace quorvane {

class KeyboardOwner;
class UserDefaults;

// "Report a Problem": the report form in a window of its own, resizable,
// never smaller than the form needs. Its place and size are kept for the
// next report. Closing it discards the form.
class BugReportWindow : public QWidget {
    Q_OBJECT
public:
    static QString frameKey() { return QStringLiteral("BugReportWindow"); }

    BugReportWindow(const BugReportForm::Services& services, UserDefaults* defaults, QWidget* parent = nullptr);
    ~BugReportWindow() override;

    BugReportForm* form() const { return m_form; }
    // Where it was last left, else centred on the screen with the pointer;
    // in front, with the keyboard (taken through `keyboard`).
    void present(KeyboardOwner& keyboard);
    // Closes without keeping the frame (an earlier report window replaced).
    void discard();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape is Cancel: the form goes at once, but not while it sends.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void saveFrame();

    UserDefaults* m_defaults;
    BugReportForm* m_form;
    bool m_keepFrame = true;
};

} // namespace quorvane

/*
 * Builds the shell's message boxes, with accessible names and descriptions for screen readers. A
 * notice lives on the heap and is shown without waiting, while the restart question lives on the
 * stack and waits for its answer.
 */
#include "app/UserNotice.h"

#include "ui/AppIcon.h"

#include <QMessageBox>
#include <QPushButton>

namespace quorvane {

namespace {

QMessageBox::Icon iconFor(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::information:
        return QMessageBox::Information;
    case NoticeKind::warning:
        break;
    }
    return QMessageBox::Warning;
}

QPushButton* addButton(QMessageBox& box, const QString& text, QMessageBox::ButtonRole role, const QString& does)
{
    QPushButton* button = box.addButton(text, role);
    button->setAccessibleName(text);
    button->setAccessibleDescription(does);
    return button;
}

} // namespace

QMessageBox* UserNotice::create(NoticeKind kind, const QString& title, const QString& text)
{
    auto* box = new QMessageBox(iconFor(kind), title, text);
    // The box has no parent to delete it, so closing it must.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowIcon(AppIcon::icon());
    box->setAccessibleName(title);
    QPushButton* ok = addButton(*box, QStringLiteral("OK"), QMessageBox::AcceptRole, QStringLiteral("Closes this message"));
    box->setDefaultButton(ok);
    // Escape and the window's close button count as OK.
    box->setEscapeButton(ok);
    return box;
}

void UserNotice::show(NoticeKind kind, const QString& title, const QString& text)
{
    create(kind, title, text)->open();
}

bool UserNotice::askRestart(const QString& title, const QString& text)
{
    // A local object, so it must not get WA_DeleteOnClose as the box in create() does.
    QMessageBox box(QMessageBox::Warning, title, text);
    box.setWindowIcon(AppIcon::icon());
    box.setAccessibleName(title);
    QPushButton* restart = addButton(box, QStringLiteral("Restart Now"), QMessageBox::AcceptRole,
                                     QStringLiteral("Quits Quorvane and starts it again"));
    QPushButton* later = addButton(box, QStringLiteral("Later"), QMessageBox::RejectRole,
                                   QStringLiteral("Keeps Quorvane running as it is"));
    box.setDefaultButton(restart);
    box.setEscapeButton(later);
    // Runs an event loop of its own, so timers and other events are still handled while the
    // question stands.
    box.exec();
    return box.clickedButton() == static_cast<QAbstractButton*>(restart);
}

} // namespace quorvane

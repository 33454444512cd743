/*
 * Wraps the report form in a top-level window that deletes itself once closed. Its geometry is
 * stored from closeEvent as Base64 text under frameKey(), and present() of a later window reads it
 * back. discard() takes the same closing path but clears m_keepFrame first, so the stored frame
 * stays as it was.
 */
#include "report/BugReportWindow.h"

#include "ui/WindowPlacement.h"

#include "platform/UserDefaults.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvane {

BugReportWindow::BugReportWindow(const BugReportForm::Services& services, UserDefaults* defaults, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint
                          | Qt::CustomizeWindowHint)
    , m_defaults(defaults)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Report a Problem"));
    setObjectName(QStringLiteral("QuorvaneBugReport"));
    setAccessibleName(windowTitle());
    // The form keeps this callback, so it holds a guarded pointer: called after the window is
    // gone, it does nothing.
    QPointer<BugReportWindow> self(this);
    m_form = new BugReportForm(services, [self] {
        if (self)
            self->close();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    const QSize initial = sizeHint();
    // A hint of 400 by 500 gives a minimum of 440 by 500, which is also the opening size.
    setMinimumSize(std::max(initial.width(), 440), std::max(initial.height(), 360));
    resize(minimumSize());
}

BugReportWindow::~BugReportWindow() = default;

void BugReportWindow::present(KeyboardOwner& keyboard)
{
    bool placed = false;
    if (m_defaults) {
        // restoreGeometry returns false for data it can't read, and the window is then centred.
        if (const std::optional<QString> saved = m_defaults->stringValue(frameKey()))
            placed = restoreGeometry(QByteArray::fromBase64(saved->toLatin1()));
    }
    if (placed)
        bringForward(this, keyboard);
    else
        presentCentredOnPointerScreen(this, keyboard);
}

void BugReportWindow::discard()
{
    // Must come before close(), which runs closeEvent at once.
    m_keepFrame = false;
    close();
}

void BugReportWindow::closeEvent(QCloseEvent* event)
{
    if (m_keepFrame)
        saveFrame();
    QWidget::closeEvent(event);
}

void BugReportWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        m_form->cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BugReportWindow::saveFrame()
{
    // During closeEvent a shown window is still visible; one never shown must not overwrite the
    // stored frame.
    if (m_defaults && isVisible())
        m_defaults->set(frameKey(), QString::fromLatin1(saveGeometry().toBase64()));
}

} // namespace quorvane

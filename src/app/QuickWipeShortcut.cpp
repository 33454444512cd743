#include "app/QuickWipeShortcut.h"

#include "ui/Toast.h"
#include "store/ClipboardManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace quorvane {

namespace {

QString counted(int count, const QString& noun)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(noun, count == 1 ? QString() : QStringLiteral("s"));
}

QString items(int count) { return counted(count, QStringLiteral("item")); }

// Cancel comes first and is the default: a wipe cannot be undone, so Return
// and Escape both keep the history.
bool askModally(const QString& message, const QString& informative)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quorvane"), message);
    box.setInformativeText(informative);
    box.setAccessibleName(message);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel->setAccessibleDescription(QStringLiteral("Keeps the clipboard history"));
    QPushButton* clear = box.addButton(QStringLiteral("Clear All"), QMessageBox::DestructiveRole);
    clear->setAccessibleName(QStringLiteral("Clear All"));
    clear->setAccessibleDescription(QStringLiteral("Removes the whole clipboard history and every pin"));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    // The picker and board panels stay on top; the question must show above
    // them, and the newest of such windows is the topmost. Modal, it takes
    // the keyboard as it shows, and gives it back when answered.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    return box.clickedButton() == static_cast<QAbstractButton*>(clear);
}

constexpr Qt::KeyboardModifiers kCountedModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier
                                                    | Qt::MetaModifier | Qt::KeypadModifier;

} // namespace

KeyChord QuickWipeShortcut::chord() { return Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_Backspace; }

bool QuickWipeShortcut::matches(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_Backspace
           && (modifiers & kCountedModifiers) == (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
}

QString QuickWipeShortcut::confirmationMessage() { return QStringLiteral("Clear all clipboard history?"); }

QString QuickWipeShortcut::confirmationDetail(int count, int pinCount)
{
    // The wipe takes the pins with it; the user is told before, not after.
    const QString pins = pinCount > 0 ? QStringLiteral(" and ") + counted(pinCount, QStringLiteral("pin")) : QString();
    return QStringLiteral("Removes ") + items(count) + pins
           + QStringLiteral(" from Quorvane's history. Snippets and Boards are not affected. This can't be undone.");
}

QString QuickWipeShortcut::clearedText(int count) { return QStringLiteral("Cleared ") + items(count); }

QuickWipeShortcut::QuickWipeShortcut(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    if (!m_services.confirm)
        m_services.confirm = askModally;
    if (!m_services.showToast)
        m_services.showToast = [](const QString& text) { Toast::show(text); };
}

QuickWipeShortcut::~QuickWipeShortcut() { stop(); }

void QuickWipeShortcut::start()
{
    if (m_watching || !qApp)
        return;
    qApp->installEventFilter(this);
    m_watching = true;
}

void QuickWipeShortcut::stop()
{
    if (!m_watching)
        return;
    if (qApp)
        qApp->removeEventFilter(this);
    m_watching = false;
}

bool QuickWipeShortcut::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!matches(Qt::Key(key->key()), key->modifiers()))
        return false;
    // The question runs its own event loop; it opens once this key event is
    // done rather than inside its delivery.
    if (!key->isAutoRepeat()) {
        QPointer<QuickWipeShortcut> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self)
                self->presentConfirmation();
        }, Qt::QueuedConnection);
    }
    return true;
}

void QuickWipeShortcut::presentConfirmation()
{
    if (m_alertPresented || !m_services.store)
        return;
    m_alertPresented = true;
    // Counted before asking: what arrives while the question is open goes
    // too, but the user was told this number.
    const int count = static_cast<int>(m_services.store->items().size());
    const int pinCount = static_cast<int>(m_services.store->quickPins().size());
    QPointer<QuickWipeShortcut> self(this);
    const bool clear = m_services.confirm(confirmationMessage(), confirmationDetail(count, pinCount));
    if (!self)
        return;
    m_alertPresented = false;
    if (!clear)
        return;
    m_services.store->clearAll();
    m_services.showToast(clearedText(count));
}

} // namespace quorvane

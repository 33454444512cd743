/*
 * Follows Qt's focus changes to keep an atomic flag for the present focus and a pointer to the
 * last field that took a paste.
 */
#include "app/OwnTextFocus.h"

#include "ui/KeyboardOwner.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

namespace quorvane {

namespace {
// Followed on the main thread, as Qt moves the focus.
QPointer<QWidget>& lastFocusedField()
{
    static QPointer<QWidget> field;
    return field;
}
} // namespace

OwnTextFocus::OwnTextFocus(QObject* parent) : QObject(parent)
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { update(now); });
        // The focus may have been set before the connection was made.
        update(QApplication::focusWidget());
    }
}

bool OwnTextFocus::acceptsPaste(const QWidget* widget) { return KeyboardOwner::takesPaste(widget); }

QWidget* OwnTextFocus::lastField()
{
    QWidget* field = lastFocusedField();
    // Asked again because the field may have been hidden or disabled since.
    return field && field->isVisible() && acceptsPaste(field) ? field : nullptr;
}

void OwnTextFocus::update(QWidget* focused)
{
    // Null leaves the last field remembered; a widget that takes no paste clears it.
    if (focused)
        lastFocusedField() = acceptsPaste(focused) ? focused : nullptr;
    m_hasFocus.store(acceptsPaste(focused), std::memory_order_release);
}

} // namespace quorvane

#include "app/OwnTextFocus.h"

#include "ui/KeyboardOwner.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

namespace quorvane {

OwnTextFocus::OwnTextFocus(QObject* parent) : QObject(parent)
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { update(now); });
        update(QApplication::focusWidget());
    }
}

QWidget* OwnTextFocus::pasteTarget()
{
    QWidget* focused = QApplication::focusWidget();
    return acceptsPaste(focused) ? focused : nullptr;
}

bool OwnTextFocus::acceptsPaste(const QWidget* widget) { return KeyboardOwner::takesPaste(widget); }

void OwnTextFocus::update(QWidget* focused)
{
    m_hasFocus.store(acceptsPaste(focused), std::memory_order_release);
}

} // namespace quorvane

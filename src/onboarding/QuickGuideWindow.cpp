/*
 * Wraps the quick guide view in a top-level window that stays above others and takes its fixed
 * size from the view. Escape closes it, and present() hands placement and keyboard to a shared
 * helper.
 */
#include "onboarding/QuickGuideWindow.h"

#include "ui/WindowPlacement.h"

#include "onboarding/QuickGuideView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvane {

QuickGuideWindow::QuickGuideWindow(std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint
                          | Qt::WindowStaysOnTopHint)
    , m_view(new QuickGuideView(std::move(onDismiss)))
{
    setWindowTitle(QStringLiteral("How to Use Quorvane"));
    setObjectName(QStringLiteral("QuorvaneQuickGuide"));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFixedSize(m_view->size());
}

void QuickGuideWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape counts only without Ctrl, Shift, Alt or Meta. The keypad flag is masked out, as it
    // tells where a key sits and is not a held modifier.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickGuideWindow::present(KeyboardOwner& keyboard)
{
    presentCentredOnPointerScreen(this, keyboard);
}

} // namespace quorvane

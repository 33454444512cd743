#pragma once

#include <QWidget>

#include <functional>

namespace quorvane {

class KeyboardOwner;
class QuickGuideView;

// "How to Use Quorvane": the quick guide in a window of its own, above
// other windows. Closing it from its title bar or with Escape only hides
// it; "Got it" asks its owner to drop it.
class QuickGuideWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuickGuideWindow(std::function<void()> onDismiss, QWidget* parent = nullptr);
    QuickGuideView* view() const { return m_view; }

    // Centred on the screen with the pointer, in front, with the keyboard
    // (taken through `keyboard`).
    void present(KeyboardOwner& keyboard);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QuickGuideView* m_view;
};

} // namespace quorvane

#pragma once

#include <QWidget>

#include <functional>

namespace quorvane {

class GuideDismissButton;
class ShortcutCard;

// The quick guide: one page that explains the program's one shortcut, a
// tap of Ctrl+V pastes as usual and a hold opens the picker.
class QuickGuideView : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 440;
    static constexpr int contentHeight = 520;

    // `onDismiss` runs when "Got it" is pressed; without it the button does nothing.
    explicit QuickGuideView(std::function<void()> onDismiss = {}, QWidget* parent = nullptr);

    GuideDismissButton* dismissButton() const { return m_button; }
    ShortcutCard* tapCard() const { return m_tap; }
    ShortcutCard* holdCard() const { return m_hold; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onDismiss;
    ShortcutCard* m_tap;
    ShortcutCard* m_hold;
    GuideDismissButton* m_button;
};

} // namespace quorvane

#pragma once

#include <atomic>

namespace quorvane {

// Whether something lies over the picker that Escape closes before the
// picker itself: one of its inline dialogs, a question over its list (clear
// the history, delete a board), the item preview, or another window of ours
// with the keyboard. Each is told here by
// its owner. The keyboard monitor reads it on its keyboard thread when
// Escape comes, and then leaves the closing to the picker rather than
// closing the whole picker.
class PickerDialogState {
public:
    static PickerDialogState& shared();

    bool isOpen() const
    {
        return m_dialogOpen.load(std::memory_order_acquire) || m_questionShown.load(std::memory_order_acquire)
               || m_previewShown.load(std::memory_order_acquire) || m_windowOver.load(std::memory_order_acquire);
    }
    // An inline dialog is open.
    void setOpen(bool open) { m_dialogOpen.store(open, std::memory_order_release); }
    void setQuestionShown(bool shown) { m_questionShown.store(shown, std::memory_order_release); }
    void setPreviewShown(bool shown) { m_previewShown.store(shown, std::memory_order_release); }
    // A window of ours over the picker has the keyboard (a file dialog, an
    // alert, the colour picker).
    void setWindowOver(bool over) { m_windowOver.store(over, std::memory_order_release); }

private:
    std::atomic<bool> m_dialogOpen{false};
    std::atomic<bool> m_questionShown{false};
    std::atomic<bool> m_previewShown{false};
    std::atomic<bool> m_windowOver{false};
};

} // namespace quorvane

#pragma once

#include <atomic>

namespace quorvane {

// Whether one of the picker's inline dialogs is open. The picker sets it;
// the keyboard monitor reads it on its keyboard thread when Escape comes, to
// close the dialog rather than the whole picker.
class PickerDialogState {
public:
    static PickerDialogState& shared();

    bool isOpen() const { return m_isOpen.load(std::memory_order_acquire); }
    void setOpen(bool open) { m_isOpen.store(open, std::memory_order_release); }

private:
    std::atomic<bool> m_isOpen{false};
};

} // namespace quorvane

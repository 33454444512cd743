#pragma once

#include <QList>

namespace quorvane {

// A key press the picker window hands to its view to carry out: Return,
// Tab, or a digit 1-9 that pastes a row directly.
class PickerKeyAction {
public:
    enum class Kind { digit, none, enter, cycleTab };

    static PickerKeyAction digit(int n) { return PickerKeyAction(Kind::digit, n); }
    static PickerKeyAction none() { return PickerKeyAction(Kind::none); }
    static PickerKeyAction enter() { return PickerKeyAction(Kind::enter); }
    static PickerKeyAction cycleTab() { return PickerKeyAction(Kind::cycleTab); }

    Kind kind() const { return m_kind; }
    int digitValue() const { return m_digit; } // 1-9 for digit, else 0

    friend bool operator==(const PickerKeyAction&, const PickerKeyAction&) = default;

private:
    explicit PickerKeyAction(Kind kind, int digit = 0) : m_kind(kind), m_digit(digit) {}

    Kind m_kind;
    int m_digit;
};

using PickerKeyActions = QList<PickerKeyAction>;

} // namespace quorvane

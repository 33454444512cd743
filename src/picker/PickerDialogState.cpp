/*
 * Holds the one state all callers share, built on first use.
 */
#include "picker/PickerDialogState.h"

namespace quorvane {

PickerDialogState& PickerDialogState::shared()
{
    static PickerDialogState state;
    return state;
}

} // namespace quorvane

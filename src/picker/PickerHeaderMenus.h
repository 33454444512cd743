#pragma once

class QMenu;

namespace quorvane {

class PickerViewModel;

// The entries of the header's two menus, filled afresh each time a menu is
// about to open, so that they follow the store at that moment: the pause
// menu offers the pause lengths, or Resume and the time left while capture
// is paused; the clear menu offers the recent ranges (not while the history
// is empty) and "Clear All", which asks first.
namespace PickerHeaderMenus {

void fillPauseMenu(QMenu& menu, PickerViewModel& model);
void fillClearMenu(QMenu& menu, PickerViewModel& model);

} // namespace PickerHeaderMenus

} // namespace quorvane

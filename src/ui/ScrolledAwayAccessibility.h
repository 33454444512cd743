#pragma once

namespace quorvane {

// Qt's own widgets tell a screen reader they are showing whenever they are
// visible, also when their scroll area has scrolled them out of view or a
// dialog card covers them. Installed once at start, after the application
// object is made, this has each of them say it is off screen while it lies
// wholly outside what its scroll area shows or under a cover (ScrolledAway.h),
// and refuse its actions while covered, and has an item view that is
// hidden (the list of a closed combo box) show no rows; everything else Qt
// says of them stays as it is.
void installScrolledAwayStates();

} // namespace quorvane

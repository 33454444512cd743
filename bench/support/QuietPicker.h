#pragma once

// The picker over a quiet store, as the held shortcut opens it over an
// editor: fake pointer and compositor, a board library of its own. The
// picker is made by makePicker(), once the history is in place, as at the
// program's start.
#include "ScratchBoardLibrary.h"
#include "picker/PickerWindow.h"
#include "platform/fake/FakeCompositorProbe.h"
#include "platform/fake/FakePointerWatcher.h"
#include "support/QuietStore.h"
#include "ui/KeyboardOwner.h"

#include <memory>

namespace quorvane::bench {

class QuietPicker : public QuietStore {
public:
    QuietPicker() = default;
    explicit QuietPicker(const Options& options) : QuietStore(options) {}

    void makePicker()
    {
        front.setFrontmost(
            FrontApp{42, QStringLiteral("Editor"), QStringLiteral("Editor"), QStringLiteral("editor"), 4242});
        PickerWindow::Services services;
        services.store = &store;
        services.frontApplication = &front;
        services.pointerWatcher = &pointer;
        services.compositor = &compositor;
        services.defaults = &defaults;
        services.keyboard = &keyboard;
        services.boards.library = boards.get();
        picker = std::make_unique<PickerWindow>(services);
    }

    FakePointerWatcher pointer;
    FakeCompositorProbe compositor{false};
    KeyboardOwner keyboard{&front};
    test::ScratchBoardLibrary boards;
    std::unique_ptr<PickerWindow> picker;
};

} // namespace quorvane::bench

#pragma once

#include "store/ClipboardItem.h"

#include <QList>
#include <QPoint>
#include <functional>

namespace quorvane {

// What the picker hands to its window and to the rest of the application
// (see PickerWindow). A tool left out is a button no row offers.
struct PickerCallbacks {
    std::function<void(const ClipboardItem&)> onSelect;
    std::function<void(const QList<ClipboardItem>&)> onPasteMultiple;
    std::function<void(const QList<ClipboardItem>&)> onMerge;
    std::function<void(const QList<ClipboardItem>&)> onPasteQueue;
    std::function<void(const QList<ClipboardItem>&)> onMakeBoard;
    std::function<void()> onDismiss;
    std::function<void()> onOpenSettings;
    // The settings, at the place where translation languages are kept.
    std::function<void()> onOpenTranslationSettings;
    // The item tools; a row offers the button of a tool that is given.
    std::function<void(const ClipboardItem&)> onPreview;
    std::function<void(const ClipboardItem&)> onExtractText;
    std::function<void(const ClipboardItem&)> onPickColor;
    // Cuts the subject of the history item out: the row's button asks
    // for it by the item's identity, and the picker hands on the
    // history's item as it is now.
    std::function<void(const ClipboardItem&)> onRemoveBackground;
    // The item menu, opened by a right click at a place on the screen.
    std::function<void(const ClipboardItem&, const QPoint&)> onItemMenu;
    // The menu of a quick pin's text: the item menu of a text that is no
    // history item, so it offers nothing that labels or edits an item.
    std::function<void(const ClipboardItem&, const QPoint&)> onPinMenu;
};

} // namespace quorvane

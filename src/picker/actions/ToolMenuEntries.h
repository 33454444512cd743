#pragma once

#include "picker/actions/ItemMenuModel.h"

namespace quorvane {

struct ClipboardItem;

// The item menu's entries for the picture tools (resizing, measuring,
// cutting out the subject) and for making a QR code of a link. The menu
// model places them in the sections of the item's kind.
class ToolMenuEntries {
public:
    // "Resize & Copy" with its "50% (W×H)" and "25% (W×H)" entries, and
    // "Copy Dimensions (W×H)". A picture's sizes come from its header: the
    // menu never decodes a picture.
    static QList<ItemMenuEntry> resizeAndDimensions(const ClipboardItem& item);
    static ItemMenuEntry removeBackground();
    static ItemMenuEntry generateQRCode();
};

} // namespace quorvane

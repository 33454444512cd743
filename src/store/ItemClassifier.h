#pragma once

#include "store/ItemCategory.h"

#include <optional>

namespace quorvane {

struct ClipboardItem;

// The kind of a history item by fixed rules, at once and without a model:
// image, file, code, music link, web link, e-mail address, phone number or
// date. Addresses and drafts are left to the on-device model.
namespace ItemClassifier {

std::optional<ItemCategory> classify(const ClipboardItem& item);

} // namespace ItemClassifier

} // namespace quorvane

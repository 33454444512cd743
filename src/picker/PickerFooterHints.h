#pragma once

#include "picker/state/PickerTab.h"

#include <QList>
#include <QString>

namespace quorvane {

// One hint of the picker's footer: a symbol, or the name of a key drawn as
// a key cap where the key has no symbol of its own, and what it does.
struct FooterHint {
    QString symbol;
    QString keyCap;
    QString text;
    bool operator==(const FooterHint&) const = default;
};

// The hints the footer shows for a tab, left to right.
QList<FooterHint> footerHints(PickerTab tab);

} // namespace quorvane

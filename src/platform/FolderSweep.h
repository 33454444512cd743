#pragma once

#include <QFileInfo>
#include <QString>

#include <functional>

namespace quorvane {

// Removes every entry of `folder` (hidden ones included) that `keep` does
// not keep: a file, a link (never what it points to), or a folder with all
// it holds. What cannot be removed stays. Returns how many entries went.
int sweepFolder(const QString& folder, const std::function<bool(const QFileInfo& entry)>& keep);

} // namespace quorvane

#pragma once

#include <QString>
#include <optional>

namespace quorvane {

// Asset file names come from the library file, from archives and from
// other boards, so none is trusted to name a file inside its folder: every
// name is checked before a file is read, deleted, exported or pasted by it.
namespace AssetName {

// One path component: not empty, not "." or "..", and without "/", "\"
// or NUL.
bool isSafe(const QString& name);

// folder + "/" + name for a safe name. For any other name none, and the
// refusal is logged with `use` (what the name was wanted for) and the
// name's length; the caller treats the asset as missing.
std::optional<QString> pathIn(const QString& folder, const QString& name, const QString& use);

} // namespace AssetName

} // namespace quorvane

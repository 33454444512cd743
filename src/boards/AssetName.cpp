/*
 * Builds an asset's path only from a name that stays a single component of its folder.
 */
#include "boards/AssetName.h"

#include "store/DiagnosticLogger.h"
#include "store/PerceivedText.h"

namespace quorvane::AssetName {

bool isSafe(const QString& name)
{
    // "a.png" and "..a" pass, since only the exact names "." and ".." are refused; "../a.png"
    // fails by its slash.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

std::optional<QString> pathIn(const QString& folder, const QString& name, const QString& use)
{
    if (!isSafe(name)) {
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_ASSET_NAME_UNSAFE"),
                                       {{QStringLiteral("use"), use},
                                        {QStringLiteral("nameLen"), QString::number(PerceivedText::length(name))}});
        return std::nullopt;
    }
    return folder + QLatin1Char('/') + name;
}

} // namespace quorvane::AssetName

#pragma once

#include "store/BoardAccentColor.h"
#include "store/PinnedSnippet.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace quorvane {

// The right-click menu of a snippet row: a "Color" submenu with the eight
// colours and "Default" for none, the snippet's own choice marked " ✓".
// Translation is offered only once the program can translate.
namespace SnippetRowMenu {

std::unique_ptr<QMenu> build(const PinnedSnippet& snippet,
                             const std::function<void(std::optional<BoardAccentColor>)>& onSetColor,
                             QWidget* parent = nullptr);

// The "Translate to…" part: the user's languages and what their entries
// and "Manage Languages…" do. Without it the menu has no such submenu.
struct TranslateEntries {
    QStringList favorites;
    std::function<void(const QString& code)> onTranslate;
    std::function<void()> onManage;
};
std::unique_ptr<QMenu> build(const PinnedSnippet& snippet,
                             const std::function<void(std::optional<BoardAccentColor>)>& onSetColor,
                             const std::optional<TranslateEntries>& translate, QWidget* parent = nullptr);

// The title of a colour entry, with its check mark when it is the
// snippet's colour ("Default" stands for none).
QString colorEntryTitle(const std::optional<BoardAccentColor>& entry, const std::optional<BoardAccentColor>& current);

} // namespace SnippetRowMenu

} // namespace quorvane

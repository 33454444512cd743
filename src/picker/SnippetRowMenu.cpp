/*
 * Puts together a snippet's context menu: a colour submenu and, when translation entries are
 * given, a language submenu. The shorter build() forwards to the longer one with no translation.
 * Nothing is changed here; each entry calls back with its own colour or language code. The
 * callbacks are copied into the connections, so they still work when the menu is used after
 * build() has returned.
 */
#include "picker/SnippetRowMenu.h"

#include "ai/LanguageNames.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "picker/rows/ItemRowModel.h"

#include <QMenu>
#include <QPainter>

namespace quorvane::SnippetRowMenu {

namespace {

// A filled circle in the colour, as the colour entries show it.
QIcon swatch(BoardAccentColor color)
{
    // Sizes are in logical units: the pixmap has 32 by 32 pixels at ratio 2, and the circle is 16
    // - 4 = 12 across, which is 24 pixels.
    constexpr int side = 16;
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ItemRowModel::accentColorValue(color));
    painter.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    return QIcon(pixmap);
}

QIcon symbol(const QString& name)
{
    return QIcon(SymbolIcons::pixmap(name, QSize(16, 16), Theme::primaryText(), 2));
}

} // namespace

QString colorEntryTitle(const std::optional<BoardAccentColor>& entry, const std::optional<BoardAccentColor>& current)
{
    const QString title = entry ? displayName(*entry) : QStringLiteral("Default");
    // Two empty optionals compare equal, so a snippet without a colour marks "Default"; an empty
    // one never equals a colour.
    return entry == current ? title + QStringLiteral(" \u2713") : title;
}

std::unique_ptr<QMenu> build(const PinnedSnippet& snippet,
                             const std::function<void(std::optional<BoardAccentColor>)>& onSetColor, QWidget* parent)
{
    return build(snippet, onSetColor, std::nullopt, parent);
}

std::unique_ptr<QMenu> build(const PinnedSnippet& snippet,
                             const std::function<void(std::optional<BoardAccentColor>)>& onSetColor,
                             const std::optional<TranslateEntries>& translate, QWidget* parent)
{
    // The caller owns the menu even when it has a parent, so it must let go of it before that
    // parent is destroyed, or both would delete it.
    auto menu = std::make_unique<QMenu>(parent);
    menu->setAccessibleName(QStringLiteral("Snippet"));
    QMenu* colors = menu->addMenu(symbol(QStringLiteral("paintpalette")), QStringLiteral("Color"));
    for (const BoardAccentColor color : allBoardAccentColors()) {
        QAction* action = colors->addAction(swatch(color), colorEntryTitle(color, snippet.color));
        // onSetColor is called without a check, so it must hold a function; the two translation
        // callbacks may be empty.
        QObject::connect(action, &QAction::triggered, action, [onSetColor, color] { onSetColor(color); });
    }
    colors->addSeparator();
    QAction* none = colors->addAction(symbol(QStringLiteral("circle.dotted")), colorEntryTitle(std::nullopt, snippet.color));
    QObject::connect(none, &QAction::triggered, none, [onSetColor] { onSetColor(std::nullopt); });
    if (translate) {
        QMenu* languages = menu->addMenu(symbol(QStringLiteral("globe")), QStringLiteral("Translate to\u2026"));
        // A greyed line keeps the submenu from opening with nothing above its separator.
        if (translate->favorites.isEmpty())
            languages->addAction(QStringLiteral("No languages added yet"))->setEnabled(false);
        for (const QString& code : translate->favorites) {
            QAction* action = languages->addAction(languageDisplayName(code));
            // Copied out, since `translate` is only a reference and may be gone when the entry is
            // chosen.
            const auto onTranslate = translate->onTranslate;
            QObject::connect(action, &QAction::triggered, action, [onTranslate, code] {
                if (onTranslate)
                    onTranslate(code);
            });
        }
        languages->addSeparator();
        QAction* manage = languages->addAction(QStringLiteral("Manage Languages\u2026"));
        const auto onManage = translate->onManage;
        QObject::connect(manage, &QAction::triggered, manage, [onManage] {
            if (onManage)
                onManage();
        });
    }
    return menu;
}

} // namespace quorvane::SnippetRowMenu

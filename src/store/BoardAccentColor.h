#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

// The eight named colours shared by boards, item labels and snippets; one
// byte, as every history item may hold one.
// Stored by their raw strings, which equal the case names.
enum class BoardAccentColor : quint8 { blue, purple, pink, red, orange, yellow, green, teal };

inline const QList<BoardAccentColor>& allBoardAccentColors()
{
    static const QList<BoardAccentColor> all{BoardAccentColor::blue,   BoardAccentColor::purple,
                                             BoardAccentColor::pink,   BoardAccentColor::red,
                                             BoardAccentColor::orange, BoardAccentColor::yellow,
                                             BoardAccentColor::green,  BoardAccentColor::teal};
    return all;
}

inline QString rawValue(BoardAccentColor c)
{
    static const QStringList names{QStringLiteral("blue"),   QStringLiteral("purple"), QStringLiteral("pink"),
                                   QStringLiteral("red"),    QStringLiteral("orange"), QStringLiteral("yellow"),
                                   QStringLiteral("green"),  QStringLiteral("teal")};
    return names.at(static_cast<int>(c));
}

// The colour's name as the user reads it, in tooltips and for screen readers.
inline QString displayName(BoardAccentColor c)
{
    static const QStringList names{QStringLiteral("Blue"),   QStringLiteral("Purple"), QStringLiteral("Pink"),
                                   QStringLiteral("Red"),    QStringLiteral("Orange"), QStringLiteral("Yellow"),
                                   QStringLiteral("Green"),  QStringLiteral("Teal")};
    return names.at(static_cast<int>(c));
}

// Exact, case-sensitive match of a raw string.
inline std::optional<BoardAccentColor> boardAccentColorFromRaw(const QString& raw)
{
    for (BoardAccentColor c : allBoardAccentColors())
        if (rawValue(c) == raw)
            return c;
    return std::nullopt;
}

} // namespace quorvane

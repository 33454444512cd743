#pragma once

#include "boards/BoardItem.h"
#include "store/BoardAccentColor.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

// A saved board: its items in paste order (item N is pasted by hotkey N),
// its name, colour and pin. The id also names its asset folder.
struct Board {
    QUuid id = QUuid::createUuid();
    QString name;
    QList<BoardItem> items;
    QDateTime createdAt;
    QDateTime updatedAt;     // last change, or last opened
    std::optional<BoardAccentColor> accentColor;
    bool isPinned = false;

    // The object of "boards.json"; "accentColor" only when set.
    QJsonObject toJson() const;
    // None when a required key is missing or malformed, a date is not in
    // the library's date form, the colour is unknown or an item fails.
    static std::optional<Board> fromJson(const QJsonValue& value, QString* error = nullptr);

    friend bool operator==(const Board&, const Board&) = default;
};

} // namespace quorvane

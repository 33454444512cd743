#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

// The kinds of board item, stored by their raw strings.
enum class BoardItemType { text, image, file, video };

QString rawValue(BoardItemType type);
// Exact, case-sensitive match of a raw string.
std::optional<BoardItemType> boardItemTypeFromRaw(const QString& raw);

// One prepared item on a board: a text, or an image, file or video kept as
// a file in the board's asset folder. Held and passed by value; every
// board, session, drag and archive holds its own copies.
struct BoardItem {
    QUuid id = QUuid::createUuid();
    BoardItemType type = BoardItemType::text;
    QString label;                        // short title, fixed when the item is made
    QString content;                      // text items: the text pasted; others: ""
    std::optional<QString> assetFilename; // asset items: the file's name in the asset folder
    std::optional<QString> mimeType;
    std::optional<qint64> fileSize;
    std::optional<QString> customLabel;   // given by the user; shown instead of label when not empty

    bool isAsset() const { return type != BoardItemType::text; }

    // The one-line summary rows and searches show: a text's first line
    // with words in it (60 characters at most), or an asset's kind with
    // its size.
    QString preview() const;

    // The JSON object of the library file and of an archive's manifest.
    // Optional keys are left out when empty, never written as null.
    QJsonObject toJson() const;
    // None when "id" or "label" is missing or malformed, "type" is not one
    // of the four kinds, or a key holds a value of the wrong JSON type.
    static std::optional<BoardItem> fromJson(const QJsonValue& value, QString* error = nullptr);

    friend bool operator==(const BoardItem&, const BoardItem&) = default;
};

} // namespace quorvane

// Moved in memory as bytes (its members are Qt's implicitly shared types and
// plain values): a board of half a million items grows its list by a
// realloc, not by moving each item, when one more is added.
Q_DECLARE_TYPEINFO(quorvane::BoardItem, Q_RELOCATABLE_TYPE);

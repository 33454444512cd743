#pragma once

#include "boards/BoardItem.h"

#include <QImage>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace quorvane {

class BoardAssetThumbnail;

// The 36-point square at the start of an image, file or video row: the
// file's thumbnail once it is made, until then (and for files that give
// none, videos always) a placeholder: the "photo" symbol for an image, the
// symbol of the file's type otherwise.
class BoardAssetTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 36;

    // `path` is the item's asset file as the open board gives it (none when
    // it has no safe one); `boardId` the board whose folder holds it.
    BoardAssetTile(const BoardItem& item, const std::optional<QString>& path, const QUuid& boardId,
                   BoardAssetThumbnail& thumbnails, QWidget* parent = nullptr);

    bool hasPicture() const { return !m_picture.isNull(); }
    QImage picture() const { return m_picture; }
    // The symbol drawn while there is no picture.
    QString placeholderSymbol() const;

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    BoardItem m_item;
    std::optional<QString> m_path;
    QUuid m_boardId;
    BoardAssetThumbnail& m_thumbnails;
    QImage m_picture;
};

} // namespace quorvane

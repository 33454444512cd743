#pragma once

#include "picker/rows/ItemRowModel.h"
#include "store/ClipboardItem.h"

#include <QPixmap>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvane {

class Clock;
class LinkLineView;
class MetadataLineView;
class StatusLineView;

// What the content column of a history row needs besides the item.
struct ItemContentContext {
    const Clock* clock = nullptr; // ages and status clocks; the system clock when null
    // The source application's icon by its name.
    std::function<std::optional<QPixmap>(const QString&)> appIcon;
    bool showTranslation = false;
    bool showTransform = false;
    // The item whose translation runs at this moment, read again at each
    // tick of a waiting translation.
    std::function<std::optional<QUuid>()> activeTranslation;
};

// The middle of a history row, one of three columns: a file's icon and
// name, an image's size and thumbnail, or a text's preview chosen by its
// kind with its translation, transform and context lines. Each opens with
// the metadata line and shows the label chip when the item has a label.
class ItemContentColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 4;

    ItemContentColumn(const ClipboardItem& item, const ItemContentContext& context, QWidget* parent = nullptr);

    ItemRowModel::Column column() const { return m_column; }
    // For the text column, its preview; none otherwise.
    std::optional<ItemRowModel::Preview> preview() const { return m_preview; }
    QWidget* previewView() const { return m_previewView; }
    const MetadataLineView* metadataLine() const { return m_metadata; }
    QWidget* labelChip() const { return m_chip; }
    QWidget* contextLine() const { return m_contextLine; }
    StatusLineView* translationLine() const { return m_translation; }
    StatusLineView* transformLine() const { return m_transform; }

    // Active rows brighten the application name and light up a link line.
    void setActive(bool active);
    // The item's age as the clock tells it now, changed in place; true when
    // it reads differently. A minute passing builds nothing again.
    bool refreshAge();

Q_SIGNALS:
    void labelEditRequested();
    void openTranslationSettingsRequested();

private:
    void addMetadataLine(const std::optional<QString>& extra, QLayout* into);
    void addLabelChip();
    void buildFile();
    void buildImage();
    void buildText();

    ClipboardItem m_item;
    ItemContentContext m_context;
    ItemRowModel::Column m_column;
    std::optional<ItemRowModel::Preview> m_preview;
    MetadataLineView* m_metadata = nullptr;
    QWidget* m_chip = nullptr;
    QWidget* m_previewView = nullptr;
    LinkLineView* m_link = nullptr;
    QWidget* m_contextLine = nullptr;
    StatusLineView* m_translation = nullptr;
    StatusLineView* m_transform = nullptr;
};

} // namespace quorvane

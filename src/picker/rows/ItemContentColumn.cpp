/*
 * Builds the middle part of a history row once, in the constructor, and later changes it only in
 * place. The item's column picks one of three builders, and each places the metadata line and the
 * optional label chip ahead of the preview. The builders keep pointers to the parts they made, and
 * these stay null for parts the item does not have. refreshAge() and setActive() work through
 * those pointers, so they test them first. The child widgets belong to this widget through their
 * Qt parent.
 */
#include "picker/rows/ItemContentColumn.h"

#include "ui/Theme.h"
#include "picker/rows/CodeBlockView.h"
#include "picker/rows/CodePreview.h"
#include "picker/rows/ContextLineView.h"
#include "ui/ElidedLabel.h"
#include "picker/rows/InlinePreview.h"
#include "ui/LabelChipView.h"
#include "picker/rows/LinkLineView.h"
#include "picker/rows/MarkdownPreview.h"
#include "picker/rows/MetadataLine.h"
#include "picker/rows/MetadataLineView.h"
#include "picker/rows/StatusLineView.h"
#include "picker/rows/StyledTextLabel.h"
#include "picker/rows/ThumbnailView.h"
#include "platform/Clock.h"
#include "store/RelativeTime.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr int previewLineLimit = 2;
constexpr qreal previewLineSpacing = 2;

} // namespace

ItemContentColumn::ItemContentColumn(const ClipboardItem& item, const ItemContentContext& context, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_context(context)
    , m_column(ItemRowModel::column(item))
{
    // The clock is filled in before any builder runs, because the metadata line and the status
    // closures dereference it without a test.
    if (!m_context.clock)
        m_context.clock = &Clock::system();
    // The layout must exist before the builders run: they fetch it with layout() and cast it to
    // QBoxLayout, which holds because it is a QVBoxLayout.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    switch (m_column) {
    case ItemRowModel::Column::file:
        buildFile();
        break;
    case ItemRowModel::Column::image:
        buildImage();
        break;
    case ItemRowModel::Column::text:
        buildText();
        break;
    }
}

void ItemContentColumn::addMetadataLine(const std::optional<QString>& extra, QLayout* into)
{
    // The line is kept so that refreshAge() can change its age and setActive() its emphasis.
    // `into` is the column itself, or the top row of an image.
    m_metadata = new MetadataLineView(this);
    const MetadataLine line = MetadataLine::forItem(m_item, extra, *m_context.clock);
    std::optional<QPixmap> icon;
    // Without a source application or a lookup function the icon stays empty. Calling an empty
    // std::function would throw, hence the second test.
    if (line.sourceApp && m_context.appIcon)
        icon = m_context.appIcon(*line.sourceApp);
    m_metadata->setLine(line, icon);
    into->addWidget(m_metadata);
}

void ItemContentColumn::addLabelChip()
{
    const auto chip = ItemRowModel::labelChip(m_item);
    if (!chip)
        return;
    auto* view = new LabelChipView(*chip, this);
    connect(view, &LabelChipView::editRequested, this, &ItemContentColumn::labelEditRequested);
    m_chip = view;
    // QLayout::addWidget() takes no alignment, so the layout is used as a box layout. Aligning
    // left keeps the chip at its own width instead of stretching it over the column.
    static_cast<QBoxLayout*>(layout())->addWidget(view, 0, Qt::AlignLeft);
}

void ItemContentColumn::buildFile()
{
    // Stays empty when the item has no file size, and the metadata line is then built without the
    // extra text.
    std::optional<QString> size;
    if (m_item.fileSize())
        size = fileSizeText(*m_item.fileSize());
    addMetadataLine(size, layout());
    addLabelChip();

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setFixedSize(32, 32);
    // The picture is scaled to fill the 32 x 32 label, whatever size the stored icon has.
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap::fromImage(m_item.fileIcon()));
    row->addWidget(icon);
    auto* name = new ElidedLabel(ItemRowModel::fileNameText(m_item), Theme::font(13, QFont::Medium),
                                 Theme::primaryText(), this);
    m_previewView = name;
    // The stretch of 1 gives the name all the width that the icon leaves.
    row->addWidget(name, 1);
    static_cast<QBoxLayout*>(layout())->addLayout(row);
}

void ItemContentColumn::buildImage()
{
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    // The dimensions come first in the top row, ahead of the metadata line, and are left out when
    // the image size is unknown.
    if (m_item.imageSize()) {
        top->addWidget(new ElidedLabel(ItemRowModel::dimensionsText(*m_item.imageSize()), Theme::monospace(10),
                                       Theme::metadataText(), this));
    }
    addMetadataLine(std::nullopt, top);
    // The stretch takes the spare width, so dimensions and metadata stay together at the left.
    top->addStretch(1);
    static_cast<QBoxLayout*>(layout())->addLayout(top);
    addLabelChip();
    auto* thumbnail = new ThumbnailView(m_item.thumbnail(), this);
    m_previewView = thumbnail;
    static_cast<QBoxLayout*>(layout())->addWidget(thumbnail, 0, Qt::AlignLeft);
}

void ItemContentColumn::buildText()
{
    auto* column = static_cast<QBoxLayout*>(layout());
    addMetadataLine(std::nullopt, column);
    addLabelChip();

    // Set for the text column alone, so preview() stays empty for files and images.
    m_preview = ItemRowModel::preview(m_item);
    // Each enumerator sets m_previewView, which is dereferenced right after the switch. A new kind
    // of preview must set it too.
    switch (*m_preview) {
    case ItemRowModel::Preview::codeBlock:
        // Code is built from the item's content, while the other kinds start from a preview text
        // capped at maxPreviewUnits.
        m_previewView = new CodeBlockView(CodePreview::build(m_item.content, m_item.detectedLanguage().toOptional()).text, this);
        break;
    case ItemRowModel::Preview::linkLine:
        // Kept a second time under its own type, because setActive() lights up this kind of
        // preview alone.
        m_link = new LinkLineView(ItemRowModel::shownPreview(m_item), this);
        m_previewView = m_link;
        break;
    case ItemRowModel::Preview::markdown: {
        auto* label = new StyledTextLabel(previewLineLimit, previewLineSpacing, this);
        label->setStyledText(MarkdownPreview::build(ItemRowModel::shownPreview(m_item)));
        m_previewView = label;
        break;
    }
    case ItemRowModel::Preview::styled: {
        auto* label = new StyledTextLabel(previewLineLimit, previewLineSpacing, this);
        label->setStyledText(InlinePreview::styled(ItemRowModel::styledPreviewSource(m_item)));
        m_previewView = label;
        break;
    }
    }
    // Mouse events pass through the preview to the widget beneath, so a click on the text counts
    // as a click on the row.
    m_previewView->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_previewView);

    // The closures below hold their own copies and not `this`. The context is copied after the
    // constructor filled in the clock, so its pointer is set; the clock itself is not copied and
    // must outlive the status lines.
    const ClipboardItem item = m_item;
    const ItemContentContext context = m_context;
    m_translation = new StatusLineView(
        [item, context] {
            // Asked anew on each call of the closure, so the status follows a translation that
            // starts or ends after the row was built. Without a callback no translation counts as
            // active.
            const std::optional<QUuid> active = context.activeTranslation ? context.activeTranslation() : std::nullopt;
            return StatusLine::translation(item, context.showTranslation, active, context.clock->now());
        },
        this);
    connect(m_translation, &StatusLineView::openTranslationSettingsRequested, this,
            &ItemContentColumn::openTranslationSettingsRequested);
    column->addWidget(m_translation);
    m_transform = new StatusLineView(
        [item, context] { return StatusLine::transform(item, context.showTransform, context.clock->now()); }, this);
    column->addWidget(m_transform);

    if (ContextLine::isShown(m_item)) {
        m_contextLine = new ContextLineView(m_item, this);
        column->addWidget(m_contextLine);
    }
}

bool ItemContentColumn::refreshAge()
{
    // Returns false both when there is no metadata line and when the age text is unchanged, so a
    // caller can skip further work in either case.
    if (!m_metadata)
        return false;
    MetadataLine line = m_metadata->line();
    const QString age = relativeTime(m_item.timestamp, *m_context.clock);
    if (age == line.age)
        return false;
    line.age = age;
    // Hands back the icon already shown, which spares another lookup through the context.
    m_metadata->setLine(line, m_metadata->appIcon());
    return true;
}

void ItemContentColumn::setActive(bool active)
{
    if (m_metadata)
        m_metadata->setEmphasized(active);
    if (m_link)
        m_link->setActive(active);
}

} // namespace quorvane

/*
 * Sets an arrow and a styled label side by side, both filled once from the item at construction.
 */
#include "picker/rows/ContextLineView.h"

#include "ui/Theme.h"
#include "picker/rows/MetadataLine.h"
#include "picker/rows/StyledTextLabel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvane {

ContextLineView::ContextLineView(const ClipboardItem& item, QWidget* parent)
    : QWidget(parent)
    , m_label(new StyledTextLabel(2, 2, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* arrow = new QLabel(ContextLine::arrow(), this);
    arrow->setFont(Theme::font(10));
    QPalette palette = arrow->palette();
    palette.setColor(QPalette::WindowText, Theme::metadataText());
    arrow->setPalette(palette);
    // Top alignment holds the arrow at the first line when the text takes two; the label's stretch
    // gives it the remaining width.
    layout->addWidget(arrow, 0, Qt::AlignTop);
    m_label->setStyledText(ContextLine::text(item));
    layout->addWidget(m_label, 1);
}

} // namespace quorvane

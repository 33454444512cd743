/*
 * Sets one styled label inside a rounded panel: the label draws the code, and paintEvent() draws
 * only the ground and border behind it.
 */
#include "picker/rows/CodeBlockView.h"
#include "picker/rows/HairlinePanel.h"

#include "ui/Theme.h"
#include "picker/rows/StyledTextLabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvane {

CodeBlockView::CodeBlockView(const StyledText& code, QWidget* parent)
    : QWidget(parent)
    , m_label(new StyledTextLabel(lineLimit, lineSpacing, this))
{
    // Clicks and hover go to the parent as if the block were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setStyledText(code);
    auto* layout = new QVBoxLayout(this);
    // The margins keep the text clear of the rounded corners, since the panel is painted over the
    // widget's whole rectangle.
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(m_label);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CodeBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    HairlinePanel::paint(painter, QRectF(rect()), 10, Theme::codeBlockBackground(), Theme::glassSeparator());
}

} // namespace quorvane

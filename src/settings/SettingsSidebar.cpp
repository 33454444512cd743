/*
 * Draws the settings window's column of page entries and keeps the checked one in step with the
 * page shown. Entries are auto-exclusive buttons under one parent, so Qt unchecks the old entry
 * when another is checked. A user's choice travels from the entry's toggled signal to tabChosen;
 * setSelected goes the other way and moves the check without emitting it. Entries ask Theme for
 * colours and fonts at each paint, so an appearance change needs only a repaint.
 */
#include "settings/SettingsSidebar.h"

#include "settings/SettingsControls.h"
#include "ui/LogomarkView.h"
#include "ui/Theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorvane {

SidebarItem::SidebarItem(SettingsTab tab, QWidget* parent) : QAbstractButton(parent), m_tab(tab)
{
    setCheckable(true);
    setAutoExclusive(true);
    setText(sidebarLabel(tab));
    setAccessibleName(sidebarLabel(tab));
    setToolTip(sidebarLabel(tab));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QSize SidebarItem::sizeHint() const
{
    const QFontMetrics metrics(Theme::font(13, QFont::Medium));
    // The 20 is the layout's left and right margins, 10 each. The 16 leaves 8 pixels above and
    // below the text: a font 17 high gives a row of 33, which the Fixed vertical policy holds.
    return {SettingsSidebar::width - 20, metrics.height() + 16};
}

void SidebarItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    if (selected || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::glassRowHover());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const QRectF symbolBox(10, 0, 20, height());
    paintSymbol(painter, symbolName(m_tab), symbolBox, 14, selected ? Theme::primaryText() : Theme::metadataText());
    painter.setFont(Theme::font(13, selected ? QFont::Medium : QFont::Normal));
    painter.setPen(selected ? Theme::primaryText() : Theme::subtleText());
    // The symbol box ends at 30, so text from 38 leaves a gap of 8; the 48 also keeps 10 free on
    // the right. In a row 180 wide the text runs from 38 to 170.
    painter.drawText(QRectF(38, 0, width() - 48, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (showsFocusRing(this)) {
        painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 pen, so the whole stroke falls inside the widget instead of being
        // clipped at its edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }
}

SettingsSidebar::SettingsSidebar(const QList<SettingsTab>& tabs, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(width);
    setAttribute(Qt::WA_NoSystemBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 8);
    layout->setSpacing(2);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(10, 20, 10, 12);
    headerLayout->setSpacing(8);
    headerLayout->addWidget(new LogomarkView(24, header));
    auto* name = new ThemedLabel(QStringLiteral("Quorvane"), Theme::font(14, QFont::DemiBold), &Theme::primaryText,
                                 header);
    name->setWordWrap(false);
    headerLayout->addWidget(name, 1);
    layout->addWidget(header);

    for (SettingsTab tab : tabs) {
        auto* item = new SidebarItem(tab, this);
        m_items.insert(tab, item);
        layout->addWidget(item);
        // Toggled, not clicked: assistive tools check an entry without a click.
        connect(item, &QAbstractButton::toggled, this, [this, tab](bool on) {
            // A change of page toggles two entries; the one switched off must not report its tab.
            if (on)
                Q_EMIT tabChosen(tab);
        });
    }
    layout->addStretch(1);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void SettingsSidebar::setSelected(SettingsTab tab)
{
    SidebarItem* item = m_items.value(tab);
    if (!item)
        return;
    // Silences only the entry being checked. The one it replaces still emits toggled(false), which
    // the constructor's handler ignores.
    const QSignalBlocker quiet(item);
    item->setChecked(true);
    for (SidebarItem* other : std::as_const(m_items))
        other->update();
    // The keyboard in the list of pages is on the page shown (a window
    // opened to Privacy names Privacy, and Down goes on from there), as in
    // any group of choices; elsewhere in the window it stays where it is.
    QWidget* focus = window()->focusWidget();
    if (!focus || isAncestorOf(focus))
        item->setFocus(Qt::OtherFocusReason);
}

void SettingsSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::glassSidebarFill());
}

} // namespace quorvane

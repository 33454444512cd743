/*
 * Builds the picker's top row and keeps its look in step with the state its owner passes in. The
 * constructor creates the controls and lays them out from left to right; clicks on the tabs and on
 * the appearance, settings and close buttons leave as signals. The header decides nothing itself:
 * the owner answers by calling setters such as setActiveTab() and setCapturePaused(). The small
 * widgets at the top paint themselves with colours read from Theme at each paint.
 */
#include "picker/PickerHeader.h"

#include "ui/Theme.h"
#include "ui/Transition.h"
#include "ui/PickerPainting.h"
#include "picker/PickerSearchBox.h"
#include "picker/PickerTabButton.h"
#include "picker/SymbolButton.h"
#include "picker/SymbolMenuButton.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvane {

namespace {

// The three tabs on one rounded badge fill.
class TabGroup : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(rect());
        QPainterPath shape;
        shape.addRoundedRect(frame, 10, 10);
        painter.fillPath(shape, Theme::glassBadgeFill());
        painter.setPen(QPen(Theme::glassSeparator(), 0.5));
        // A pen of 0.5 reaches 0.25 to either side of its path, so moving the path in by 0.25 puts
        // the line's outer edge exactly on the frame instead of having it cut off.
        painter.drawRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
    }
};

// A check mark and "Saved", shown for a moment after a snippet is saved.
class SavedMark : public QWidget {
public:
    explicit SavedMark(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Symbol, gap and text: a text 32 wide gives 9 + 4 + 32 = 45. paintEvent() uses the same 9
        // and 4, so change them together, or the text is clipped or off its place.
        return {9 + 4 + metrics.horizontalAdvance(text()),
                metrics.height()};
    }
    static QString text() { return QStringLiteral("Saved"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const qreal symbol = 9;
        PickerPainting::drawSymbol(painter, QStringLiteral("checkmark"), QRectF(0, 0, std::ceil(symbol), height()),
                                   symbol, Theme::subtleText());
        painter.setFont(font());
        painter.setPen(Theme::subtleText());
        painter.drawText(rect().adjusted(int(std::ceil(symbol)) + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }
};

// The 18-pixel hairline before the header buttons.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedSize(1, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel wide inside a widget of one pixel: antialiasing makes it a fainter line on
        // a plain screen, and at a scale of 2 it fills one device pixel.
        painter.fillRect(QRectF(0, 0, 0.5, height()), Theme::glassSeparator());
    }
};

struct TabInfo {
    PickerTab tab;
    const char* symbol;
    const char* label;
};

// The constructor makes one button per entry in this order, so it is also the order of the tabs on
// screen. A tab missing here gets no button, and tabButton() returns null for it.
const TabInfo kTabs[] = {
    {PickerTab::clipboard, "doc.on.clipboard", "Clipboard"},
    {PickerTab::snippets, "text.quote", "Snippets"},
    {PickerTab::boards, "rectangle.on.rectangle.angled", "Boards"},
};

} // namespace

// The controls are children of the header, which deletes them along with itself. No tab is chosen
// here: the active tab and the clear button's visibility are set by the first setActiveTab().
PickerHeader::PickerHeader(const QString& searchPlaceholder, QWidget* parent)
    : WindowDragArea(parent)
    , m_saved(new SavedMark(this))
    , m_search(new PickerSearchBox(searchPlaceholder, this))
    , m_appearance(new SymbolButton(QStringLiteral("circle.lefthalf.filled"), 14, this))
    , m_pause(new SymbolMenuButton(QStringLiteral("pause.circle"), 14, this))
    , m_settings(new SymbolButton(QStringLiteral("gearshape.fill"), 14, this))
    , m_clear(new SymbolMenuButton(QStringLiteral("trash.fill"), 14, this))
    , m_close(new SymbolButton(QStringLiteral("xmark"), 12, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Dragging the header moves the picker.
    setAccessibleName(QStringLiteral("Move Picker"));

    auto* group = new TabGroup(this);
    PickerTabButton::makeTabList(*group);
    group->setAccessibleName(QStringLiteral("Tabs"));
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->setContentsMargins(3, 3, 3, 3);
    groupLayout->setSpacing(4);
    for (const TabInfo& info : kTabs) {
        auto* button = new PickerTabButton(info.tab, QString::fromLatin1(info.symbol), QString::fromLatin1(info.label),
                                           group);
        groupLayout->addWidget(button);
        m_tabs.append(button);
        // The click is just passed on; the header does not call setActiveTab() itself, so the
        // owner can act on the choice first. The tab is captured by value, as the loop variable is
        // gone by the time of the click.
        connect(button, &PickerTabButton::clicked, this, [this, tab = info.tab] { Q_EMIT tabChosen(tab); });
    }

    m_saved->setFont(Theme::font(10, QFont::DemiBold));
    // Starts hidden and takes no room in the layout until setSavedMarkShown() brings it up.
    m_saved->hide();

    m_settings->setToolTip(QStringLiteral("Settings"));
    m_close->setToolTip(QStringLiteral("Close"));
    // Gives the pause button its first symbol, tint and tooltip through the method that later
    // changes them, so the two cannot drift apart.
    setCapturePaused(false);
    // The clear menu has no tooltip; a screen reader still needs its name.
    m_clear->setAccessibleName(QStringLiteral("Clear History"));
    // Only the clipboard tab offers it; its place stays, so that the
    // search field does not jump sideways when the tab changes.
    QSizePolicy clearPolicy = m_clear->sizePolicy();
    clearPolicy.setRetainSizeWhenHidden(true);
    m_clear->setSizePolicy(clearPolicy);
    connect(m_appearance, &SymbolButton::clicked, this, &PickerHeader::appearanceClicked);
    connect(m_settings, &SymbolButton::clicked, this, &PickerHeader::settingsClicked);
    connect(m_close, &SymbolButton::clicked, this, &PickerHeader::closeClicked);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    buttons->addWidget(m_appearance);
    buttons->addWidget(m_pause);
    buttons->addWidget(m_settings);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_close);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 10);
    layout->setSpacing(8);
    layout->addWidget(group);
    layout->addWidget(m_saved);
    // Takes up the spare width and so pushes the search field and the buttons to the right edge.
    // When the saved mark appears, its room comes out of this stretch, and the search field stays
    // put as long as there is enough of it.
    layout->addStretch(1);
    layout->addWidget(m_search, 0);
    layout->addWidget(new Divider(this));
    layout->addLayout(buttons);
}

QList<QAbstractButton*> PickerHeader::keyboardButtons() const
{
    QList<QAbstractButton*> out;
    // Listed in the order of the layout, so the two must be changed together. isHidden() asks
    // whether a button itself was hidden; isVisible() would be false for all of them while the
    // window is not on screen. On the snippets tab this gives four buttons, without the clear
    // button.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{m_appearance, m_pause, m_settings, m_clear, m_close})
        if (!button->isHidden())
            out.append(button);
    return out;
}

PickerTabButton* PickerHeader::tabButton(PickerTab tab) const
{
    for (PickerTabButton* button : m_tabs)
        if (button->tab() == tab)
            return button;
    // Each tab in kTabs has a button, so null means a value that is not in that table.
    return nullptr;
}

void PickerHeader::setActiveTab(PickerTab tab)
{
    for (PickerTabButton* button : m_tabs)
        button->setActive(button->tab() == tab);
    // Hiding the button also takes it out of keyboardButtons(), although its place in the row is
    // kept.
    m_clear->setVisible(tab == PickerTab::clipboard);
}

void PickerHeader::setAppearanceLook(const QString& symbol, const QString& toolTip)
{
    m_appearance->setSymbol(symbol);
    m_appearance->setToolTip(toolTip);
}

void PickerHeader::setCapturePaused(bool paused)
{
    m_pause->setSymbol(paused ? QStringLiteral("pause.circle.fill") : QStringLiteral("pause.circle"));
    // The empty optional takes back the accent tint set by an earlier pause.
    m_pause->setTint(paused ? std::optional<QColor>(Theme::accent()) : std::nullopt);
    m_pause->setToolTip(paused ? QStringLiteral("Capture paused \u2014 click to manage")
                               : QStringLiteral("Pause clipboard capture"));
}

void PickerHeader::setSavedMarkShown(bool shown, int transitionMs)
{
    if (shown)
        Transition::show(m_saved, transitionMs);
    else
        Transition::hide(m_saved, transitionMs);
}

void PickerHeader::applyTheme()
{
    // The search box has its own applyTheme(). The tab group, the saved mark and the hairline read
    // their colours while painting, so a repaint is enough for them.
    m_search->applyTheme();
    update();
}

} // namespace quorvane

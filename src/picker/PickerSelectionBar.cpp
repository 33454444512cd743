/*
 * Lays out a row of action buttons beside a selection count, and passes each button's click on as
 * a signal of the bar, which itself changes no selection and deletes nothing. The number is held
 * only in the bar: setCount stores it, and the count label reads it back through a pointer
 * whenever it is measured or painted. Merge is the one button shown and hidden here, and
 * keyboardButtons leaves it out while it is hidden.
 */
#include "picker/PickerSelectionBar.h"

#include "ui/Theme.h"
#include "picker/SelectionBarButton.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace quorvane {

namespace {

QFont countFont()
{
    return Theme::font(14, QFont::Bold);
}

QFont wordFont()
{
    return Theme::font(11, QFont::Medium);
}

// "3 selected": the number large in the accent colour, the word quiet.
class SelectionCount : public QWidget {
public:
    // Must not read count() here: the label is made in the bar's initialiser list, and m_count,
    // declared after m_countLabel, has no value yet. The bar is also the label's parent, so the
    // pointer holds for as long as the label is in use.
    explicit SelectionCount(PickerSelectionBar* bar) : QWidget(bar), m_bar(bar)
    {
        // Fixed makes the layout give exactly sizeHint(), so the width follows the digits.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Measured in the same two fonts, and with the same gap of 4, that paintEvent uses: a
        // change to one without the other would clip the word or leave a hole after it. The height
        // is that of the number, set in the larger font.
        const QFontMetrics number(countFont());
        const QFontMetrics word(wordFont());
        return {number.horizontalAdvance(QString::number(m_bar->count())) + 4
                    + word.horizontalAdvance(QStringLiteral("selected")),
                number.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QString number = QString::number(m_bar->count());
        const QFontMetrics numberMetrics(countFont());
        painter.setFont(countFont());
        painter.setPen(Theme::accent());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, number);
        painter.setFont(wordFont());
        painter.setPen(Theme::subtleText());
        // The word starts where the number ends plus the gap: a number 18 pixels wide puts it at x
        // = 22.
        painter.drawText(rect().adjusted(numberMetrics.horizontalAdvance(number) + 4, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("selected"));
    }

private:
    PickerSelectionBar* m_bar;
};

// The upright rule between the selection's own buttons and the hand-offs.
class BarSeparator : public QWidget {
public:
    explicit BarSeparator(QWidget* parent) : QWidget(parent) { setFixedSize(1, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::glassSeparator());
    }
};

} // namespace

PickerSelectionBar::PickerSelectionBar(QWidget* parent)
    : QWidget(parent)
    , m_deselectAll(new SelectionBarButton(QString(), QStringLiteral("Deselect All"), SelectionBarButton::Look::pill, this))
    , m_merge(new SelectionBarButton(QStringLiteral("arrow.triangle.merge"), QStringLiteral("Merge"),
                                     SelectionBarButton::Look::pill, this))
    , m_queue(new SelectionBarButton(QStringLiteral("text.line.first.and.arrowtriangle.forward"),
                                     QStringLiteral("Queue"), SelectionBarButton::Look::pill, this))
    , m_makeBoard(new SelectionBarButton(QStringLiteral("rectangle.on.rectangle.angled"), QStringLiteral("Make Board"),
                                         SelectionBarButton::Look::pill, this))
    , m_paste(new SelectionBarButton(QStringLiteral("doc.on.clipboard"), QStringLiteral("Paste"),
                                     SelectionBarButton::Look::accent, this))
    , m_delete(new SelectionBarButton(QStringLiteral("trash.fill"), QString(), SelectionBarButton::Look::danger, this))
    , m_countLabel(new SelectionCount(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_delete->setToolTip(QStringLiteral("Delete selected items"));
    // Hidden until setMergeShown(true), so a new bar, whose count is 0, offers no merge.
    m_merge->hide();
    connect(m_deselectAll, &QAbstractButton::clicked, this, &PickerSelectionBar::deselectAllClicked);
    connect(m_merge, &QAbstractButton::clicked, this, &PickerSelectionBar::mergeClicked);
    connect(m_queue, &QAbstractButton::clicked, this, &PickerSelectionBar::queueClicked);
    connect(m_makeBoard, &QAbstractButton::clicked, this, &PickerSelectionBar::makeBoardClicked);
    connect(m_paste, &QAbstractButton::clicked, this, &PickerSelectionBar::pasteClicked);
    connect(m_delete, &QAbstractButton::clicked, this, &PickerSelectionBar::deleteClicked);

    // The inner layouts are made without a parent, and addLayout below takes ownership of them.
    // Three groups let the buttons on the left sit 4 pixels apart while the others keep 8.
    auto* own = new QHBoxLayout;
    own->setSpacing(4);
    own->addWidget(m_deselectAll);
    own->addWidget(m_merge);
    auto* handOffs = new QHBoxLayout;
    handOffs->setSpacing(8);
    handOffs->addWidget(m_queue);
    handOffs->addWidget(m_makeBoard);
    handOffs->addWidget(m_paste);
    auto* end = new QHBoxLayout;
    end->setSpacing(8);
    end->addWidget(m_countLabel);
    end->addWidget(m_delete);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(8);
    layout->addLayout(own);
    layout->addWidget(new BarSeparator(this));
    layout->addLayout(handOffs);
    // Takes all the spare width, which holds the count and the delete button against the right
    // edge.
    layout->addStretch(1);
    layout->addLayout(end);
}

void PickerSelectionBar::setMergeShown(bool shown)
{
    m_merge->setVisible(shown);
}

// The value is stored before updateGeometry(), because the label's sizeHint() reads it back from
// the bar. Both calls are needed: going from 9 to 10 adds a digit and needs a new width, while a
// change that leaves the width alone still needs a repaint.
void PickerSelectionBar::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    m_countLabel->updateGeometry();
    m_countLabel->update();
}

// Asks isHidden() rather than isVisible(): a button counts unless it was itself hidden, even while
// the whole bar is not on screen. The order of the list in the loop is the order the keyboard
// follows, so it must match the layout.
QList<QAbstractButton*> PickerSelectionBar::keyboardButtons() const
{
    QList<QAbstractButton*> out;
    for (SelectionBarButton* button : {m_deselectAll, m_merge, m_queue, m_makeBoard, m_paste, m_delete})
        if (!button->isHidden())
            out.append(button);
    return out;
}

void PickerSelectionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel tall, so it relies on antialiasing to come out as a faint line along the top
    // edge.
    painter.fillRect(QRectF(0, 0, width(), 0.5), Theme::glassSeparator());
}

} // namespace quorvane

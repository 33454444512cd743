#include "picker/ListRowStamp.h"

#include "picker/RowStampPainting.h"
#include "ui/ActionButtonView.h"
#include "picker/rows/QuickPinRowView.h"
#include "picker/rows/RowButtonBar.h"

#include <QLayout>
#include <QPainter>

namespace quorvane {

namespace {

template <typename View>
void prepareStampRow(View& view)
{
    // Shown, but never on screen: a visible row lays out its parts at once
    // when resized, which a hidden one postpones until shown.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    RowStampPainting::paintOnlyWhenStamped(view);
    RowStampPainting::hideFromScreenReaders(view);
    view.show();
    RowStampPainting::takeAnySize(view);
}

} // namespace

ListRowStamp::ListRowStamp()
    : m_pin(std::make_unique<QuickPinRowView>(QuickPin(), false, QList<RowButton>()))
    , m_snippet(std::make_unique<SnippetRowView>(PinnedSnippet(), SnippetRowState(), QList<RowButton>()))
{
    prepareStampRow(*m_pin);
    prepareStampRow(*m_snippet);
}

ListRowStamp::~ListRowStamp() = default;

ListRowView& ListRowStamp::prepare(const QSize& size, const NavigableRow& row, const ListRowLook& look, bool hovered)
{
    ListRowView* view = nullptr;
    if (const QuickPin* pin = row.pin()) {
        m_pin->setPin(*pin, look.isSuggested, look.buttons);
        view = m_pin.get();
    } else {
        Q_ASSERT(row.snippet());
        m_snippet->setSnippet(row.snippet() ? *row.snippet() : PinnedSnippet(), look.snippet, look.buttons);
        view = m_snippet.get();
    }
    view->setKeyboardHighlighted(look.isKeyboardHighlighted);
    view->setHovered(hovered);
    if (view->size() != size)
        view->resize(size);
    // The view drew another row before: the sizes its layouts remember for
    // each part (a part with its own layout tells no one when its content
    // changed) are forgotten.
    const QList<QWidget*> parts = view->findChildren<QWidget*>();
    for (QWidget* part : parts)
        part->updateGeometry();
    // Parts just changed have their layouts requested, not yet done; the
    // row is rendered at once, so every layout runs now, outer ones first.
    if (QLayout* layout = view->layout()) {
        layout->invalidate();
        layout->activate();
    }
    for (QWidget* part : parts)
        if (QLayout* layout = part->layout())
            layout->activate();
    return *view;
}

int ListRowStamp::height(const NavigableRow& row, const ListRowLook& look, int width)
{
    const QPair<QUuid, int> key(row.rowId(), width);
    if (const auto found = m_heights.constFind(key); found != m_heights.constEnd())
        return *found;
    // Lit, the bar takes room from the text, which may wrap onto another
    // line: the row is as tall as the taller of its two looks, so that the
    // pointer never needs more room than the row has.
    int height = 0;
    for (const bool hovered : {false, true}) {
        ListRowView& view = prepare(QSize(width, 60), row, look, hovered);
        const int needed = view.hasHeightForWidth() ? view.heightForWidth(width) : -1;
        height = std::max(height, needed < 0 ? view.sizeHint().height() : needed);
    }
    m_heights.insert(key, height);
    return height;
}

QPixmap ListRowStamp::picture(QWidget& view, const QSize& size, qreal ratio)
{
    return RowStampPainting::picture(view, size, ratio);
}

void ListRowStamp::lightButtonAt(ListRowView& view, const QPoint& rowPoint)
{
    RowButtonBar* bar = view.hoverBar();
    if (!bar)
        return;
    for (const RowBarEntry& entry : bar->entries())
        if (ActionButtonView* button = entry.button ? bar->button(entry.button->button) : nullptr)
            button->showHoverNow(QRect(button->mapTo(&view, QPoint(0, 0)), button->size()).contains(rowPoint));
}

void ListRowStamp::paint(QPainter& painter, const QRect& rect, const NavigableRow& row, const ListRowLook& look,
                         bool hovered, const QPoint& pointer)
{
    ListRowView& view = prepare(rect.size(), row, look, hovered);
    lightButtonAt(view, hovered ? pointer - rect.topLeft() : QPoint(-1, -1));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(rect.topLeft(), picture(view, rect.size(), ratio));
}

void ListRowStamp::paintFading(QPainter& painter, const QRect& rect, const NavigableRow& row, const ListRowLook& look,
                               const RowHoverFades::Look& fade, const QPoint& pointer)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    ListRowView& plainView = prepare(rect.size(), row, look, false);
    const QPixmap plain = picture(plainView, rect.size(), ratio);
    ListRowView& litView = prepare(rect.size(), row, look, true);
    lightButtonAt(litView, pointer.x() >= 0 ? pointer - rect.topLeft() : QPoint(-1, -1));
    const QPixmap lit = picture(litView, rect.size(), ratio);
    RowStampPainting::paintFading(painter, rect, plain, lit, litView.hoverBar(), fade);
}

std::optional<RowButton> ListRowStamp::buttonAt(const QRect& rect, const NavigableRow& row, const ListRowLook& look,
                                                const QPoint& pos)
{
    ListRowView& view = prepare(rect.size(), row, look, true);
    return view.buttonAt(pos - rect.topLeft());
}

std::optional<QRect> ListRowStamp::buttonRect(const QRect& rect, const NavigableRow& row, const ListRowLook& look,
                                              RowButton button)
{
    ListRowView& view = prepare(rect.size(), row, look, true);
    const RowButtonBar* bar = view.hoverBar();
    const ActionButtonView* shown = bar ? bar->button(button) : nullptr;
    if (!shown)
        return std::nullopt;
    return QRect(shown->mapTo(&view, QPoint(0, 0)) + rect.topLeft(), shown->size());
}

std::optional<QString> ListRowStamp::toolTipAt(const QRect& rect, const NavigableRow& row, const ListRowLook& look,
                                               const QPoint& pos)
{
    ListRowView& view = prepare(rect.size(), row, look, true);
    for (QWidget* part = view.childAt(pos - rect.topLeft()); part && part != &view; part = part->parentWidget())
        if (!part->toolTip().isEmpty())
            return part->toolTip();
    return std::nullopt;
}

} // namespace quorvane

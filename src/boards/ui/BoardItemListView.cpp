#include "boards/ui/BoardItemListView.h"

#include "boards/BoardSession.h"
#include "boards/BoardItemFilter.h"
#include "boards/BoardPanelState.h"
#include "boards/ui/BoardPanelControls.h"
#include "boards/ui/FocusableBoardPanel.h"
#include "platform/UserDefaults.h"
#include "ui/AppNotifications.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// The hotkey of a position: 1-9, then 0, then A-Z; none past 36 items.
QString keyFor(int index)
{
    if (index < 0)
        return {};
    if (index < 9)
        return QString::number(index + 1);
    if (index == 9)
        return QStringLiteral("0");
    if (index < 36)
        return QString(QChar(u'A' + (index - 10)));
    return {};
}

// A rounded box in a fill with an inner hairline, behind the search field
// and the tip.
class RoundedBox : public QWidget {
public:
    RoundedBox(std::function<QColor()> fill, std::function<QColor()> stroke, qreal strokeWidth, QWidget* parent)
        : QWidget(parent)
        , m_fill(std::move(fill))
        , m_stroke(std::move(stroke))
        , m_strokeWidth(strokeWidth)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal inset = m_strokeWidth / 2;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
        painter.fillPath(path, m_fill());
        painter.setPen(QPen(m_stroke(), m_strokeWidth));
        painter.drawPath(path);
    }

private:
    std::function<QColor()> m_fill;
    std::function<QColor()> m_stroke;
    qreal m_strokeWidth;
};

// The panel's own plain row: key badge, title and one-line preview; a
// click pastes, Ctrl+click (or any click while items are selected)
// selects.
class PlainBoardRow : public QWidget {
public:
    PlainBoardRow(BoardRowContext context, QWidget* parent)
        : QWidget(parent)
        , m_context(std::move(context))
    {
        setObjectName(QStringLiteral("boardItemRow"));
        setFixedHeight(50);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        const QString title = rowTitle();
        setAccessibleName(title);
        setToolTip(m_context.isMultiSelectMode ? QStringLiteral("Click to select or deselect")
                                               : QStringLiteral("Click to paste \u2014 Ctrl+click to select"));
    }

    QString rowTitle() const
    {
        const BoardItem& item = m_context.item;
        if (item.customLabel && !item.customLabel->trimmed().isEmpty())
            return *item.customLabel;
        return item.label.isEmpty() ? item.preview() : item.label;
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        const bool select = m_context.isMultiSelectMode || (event->modifiers() & Qt::ControlModifier);
        if (select) {
            if (m_context.onToggleSelect)
                m_context.onToggleSelect();
        } else if (m_context.onPaste) {
            m_context.onPaste();
        }
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(frame, 8, 8);
        const bool flashed = m_context.lastPastedIndex && *m_context.lastPastedIndex == m_context.index;
        if (m_context.isSelected)
            painter.fillPath(shape, Theme::withOpacity(Theme::accent(), 0.16));
        else if (flashed)
            painter.fillPath(shape, Theme::withOpacity(Theme::success(), 0.22));
        else if (underMouse())
            painter.fillPath(shape, Theme::glassRowHover());
        if (m_context.isSelected) {
            painter.setPen(QPen(Theme::accent(), 1));
            painter.drawPath(shape);
        }

        int x = 8;
        if (m_context.isMultiSelectMode) {
            const QRectF box(x, (height() - 14) / 2.0, 14, 14);
            painter.setPen(QPen(m_context.isSelected ? Theme::accent() : Theme::metadataText(), 1.2));
            painter.setBrush(m_context.isSelected ? Theme::accent() : Qt::transparent);
            painter.drawEllipse(box);
            if (m_context.isSelected) {
                painter.drawPixmap(box.topLeft().toPoint() + QPoint(2, 2),
                                   SymbolIcons::pixmap(QStringLiteral("checkmark"), QSize(10, 10), Qt::white,
                                                       devicePixelRatioF()));
            }
            x += 22;
        }
        const QString key = keyFor(m_context.index);
        const QRectF badge(x, (height() - 22) / 2.0, 22, 22);
        QPainterPath badgePath;
        badgePath.addRoundedRect(badge, 6, 6);
        painter.fillPath(badgePath, Theme::glassBadgeFill());
        painter.setPen(Theme::subtleText());
        painter.setFont(Theme::font(11, QFont::DemiBold));
        painter.drawText(badge, Qt::AlignCenter, key.isEmpty() ? QStringLiteral("\u2013") : key);
        x += 32;

        const BoardItem& item = m_context.item;
        const QString symbol = item.type == BoardItemType::text    ? QStringLiteral("text.alignleft")
                               : item.type == BoardItemType::image ? QStringLiteral("photo")
                                                                   : QStringLiteral("doc");
        painter.drawPixmap(QPoint(x, (height() - 14) / 2),
                           SymbolIcons::pixmap(symbol, QSize(14, 14), Theme::metadataText(), devicePixelRatioF()));
        x += 22;
        const int textWidth = width() - x - 10;
        const QFont titleFont = Theme::font(13, QFont::Medium);
        const QFont previewFont = Theme::font(11);
        painter.setFont(titleFont);
        painter.setPen(Theme::primaryText());
        painter.drawText(QRect(x, 7, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(titleFont).elidedText(rowTitle(), Qt::ElideRight, textWidth));
        painter.setFont(previewFont);
        painter.setPen(Theme::metadataText());
        painter.drawText(QRect(x, 26, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(previewFont).elidedText(item.preview(), Qt::ElideRight, textWidth));
    }

private:
    BoardRowContext m_context;
};

} // namespace

BoardItemListView::BoardItemListView(BoardPanelState& state, UserDefaults& defaults, QWidget* parent)
    : QScrollArea(parent)
    , m_state(state)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("boardItemList"));
    setAccessibleName(QStringLiteral("Board items"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);

    m_hint = makeHint();
    column->addWidget(m_hint);
    column->addSpacing(0);
    m_searchBar = makeSearchBar();
    column->addWidget(m_searchBar);

    m_rowsBox = new QWidget(m_content);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    column->addWidget(m_rowsBox);

    m_noMatch = new QLabel(m_content);
    m_noMatch->setObjectName(QStringLiteral("noMatchLine"));
    m_noMatch->setFont(Theme::font(12));
    m_noMatch->setContentsMargins(10, 18, 10, 18);
    m_noMatch->setTextFormat(Qt::PlainText);
    column->addWidget(m_noMatch);

    column->addSpacing(4);
    column->addWidget(makeAddRow());
    column->addStretch(1);
    setWidget(m_content);

    connect(&m_state, &BoardPanelState::boardChanged, this, &BoardItemListView::rebuildRows);
    connect(&m_state, &BoardPanelState::searchChanged, this, &BoardItemListView::rebuildRows);
    connect(&m_state, &BoardPanelState::selectionChanged, this, &BoardItemListView::rebuildRows);
    connect(&m_state.session(), &BoardSession::lastPastedIndexChanged, this, &BoardItemListView::rebuildRows);
    connect(&AppNotifications::shared(), &AppNotifications::boardFocusItem, this, &BoardItemListView::focusItem);
    rebuildRows();
}

void BoardItemListView::setRowFactory(RowFactory factory)
{
    m_factory = std::move(factory);
    rebuildRows();
}

QWidget* BoardItemListView::makeHint()
{
    auto* box = new RoundedBox([] { return Theme::withOpacity(Theme::accent(), 0.06); },
                               [] { return Theme::withOpacity(Theme::accent(), 0.25); }, 0.75, m_content);
    box->setObjectName(QStringLiteral("hotkeyHint"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    auto* bulb = new PanelSymbolButton(QStringLiteral("lightbulb.fill"), 13, QString(), box);
    bulb->setSymbolColor(Theme::accent());
    bulb->setFixedSize(16, 16);
    bulb->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(bulb, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = new QLabel(QStringLiteral("Keyboard shortcut"), box);
    title->setFont(Theme::font(11, QFont::DemiBold));
    auto* body = new QLabel(QStringLiteral("Hold Super+Alt + 1, 2, 3\u2026 to paste any item without leaving your demo."), box);
    body->setFont(Theme::font(11));
    body->setWordWrap(true);
    QPalette subtle = body->palette();
    subtle.setColor(QPalette::WindowText, Theme::subtleText());
    body->setPalette(subtle);
    texts->addWidget(title);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    auto* gotIt = new PanelPillButton(QStringLiteral("Got it"), PanelPillButton::Style::input,
                                      QStringLiteral("Dismiss this tip \u2014 you won't see it again"), box);
    connect(gotIt, &QAbstractButton::clicked, this, [this] {
        m_defaults.set(hintSeenKey, true);
        refreshChrome();
    });
    row->addWidget(gotIt);
    return box;
}

QWidget* BoardItemListView::makeSearchBar()
{
    auto* box = new RoundedBox([] { return Theme::glassInputFill(); }, [] { return Theme::glassSeparator(); }, 0.5, m_content);
    box->setObjectName(QStringLiteral("itemSearchBar"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    auto* glass = new PanelSymbolButton(QStringLiteral("magnifyingglass"), 11, QString(), box);
    glass->setFixedSize(14, 18);
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glass);
    m_searchField = new QLineEdit(box);
    m_searchField->setObjectName(QStringLiteral("itemSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search items\u2026"));
    m_searchField->setAccessibleName(QStringLiteral("Search items"));
    m_searchField->setFrame(false);
    m_searchField->setFont(Theme::font(12));
    m_searchField->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clear = m_searchField->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_searchField->setPalette(clear);
    // Escape empties the search and gives the keyboard back.
    makeKeyboardField(m_searchField, [this] { m_searchField->clear(); });
    connect(m_searchField, &QLineEdit::textChanged, &m_state, &BoardPanelState::setItemSearchText);
    row->addWidget(m_searchField, 1);
    m_clearSearch = new PanelSymbolButton(QStringLiteral("xmark.circle.fill"), 11, QStringLiteral("Clear search"), box);
    m_clearSearch->setFixedSize(16, 16);
    connect(m_clearSearch, &QAbstractButton::clicked, m_searchField, &QLineEdit::clear);
    row->addWidget(m_clearSearch);
    return box;
}

QWidget* BoardItemListView::makeAddRow()
{
    auto* box = new QWidget(m_content);
    box->setObjectName(QStringLiteral("addItemRow"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* addText = new PanelPillButton(QStringLiteral("Add Text"), PanelPillButton::Style::glass,
                                        QStringLiteral("Type or paste \u2014 one item or many at once"), box);
    connect(addText, &QAbstractButton::clicked, this, &BoardItemListView::addTextRequested);
    row->addWidget(addText);
    row->addStretch(1);
    return box;
}

void BoardItemListView::refreshChrome()
{
    const bool hintSeen = m_defaults.boolValue(hintSeenKey).value_or(false);
    m_hint->setVisible(!hintSeen);
    m_searchBar->setVisible(m_state.shouldShowItemSearch());
    m_clearSearch->setVisible(!m_state.itemSearchText().isEmpty());
    if (m_searchField->text() != m_state.itemSearchText())
        m_searchField->setText(m_state.itemSearchText());
}

void BoardItemListView::rebuildRows()
{
    refreshChrome();
    const QList<IndexedBoardItem> shown = m_state.filteredItems();
    const BoardSession& session = m_state.session();
    const int scroll = verticalScrollBar()->value();

    for (QWidget* row : std::as_const(m_rows)) {
        m_rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    m_rowById.clear();

    const bool noMatch = shown.isEmpty() && !m_state.itemSearchText().isEmpty();
    m_noMatch->setVisible(noMatch);
    if (noMatch) {
        m_noMatch->setText(BoardItemFilter::noMatchText(m_state.itemSearchText()));
        QPalette palette = m_noMatch->palette();
        palette.setColor(QPalette::WindowText, Theme::metadataText());
        m_noMatch->setPalette(palette);
    }
    for (const IndexedBoardItem& entry : shown) {
        BoardRowContext context;
        context.index = entry.index;
        context.item = entry.item;
        context.lastPastedIndex = session.lastPastedIndex();
        context.isSelected = m_state.isSelected(entry.item.id);
        context.isMultiSelectMode = m_state.isMultiSelectMode();
        context.selectedItemIDs = m_state.selectedItemIDs();
        const QUuid id = entry.item.id;
        const int index = entry.index;
        context.onPaste = [this, index] { pasteRow(index); };
        context.onToggleSelect = [this, id] { m_state.toggleSelection(id); };
        context.onEditRequested = [this, id] { Q_EMIT editRequested(id); };
        context.onDragStart = [this] { Q_EMIT dragStarted(); };
        context.onCommitInlineEdit = [this, index](const QString& text) { m_state.session().update(index, text); };
        QWidget* row = m_factory ? m_factory(context, m_rowsBox) : new PlainBoardRow(context, m_rowsBox);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
        m_rowById.insert(id, row);
    }
    QTimer::singleShot(0, this, [this, scroll] { verticalScrollBar()->setValue(scroll); });
}

void BoardItemListView::pasteRow(int index)
{
    // A field of the panel may hold the keyboard (the search): the front
    // program gets it back before the paste goes there.
    if (FocusableBoardPanel* panel = boardPanelOf(this))
        panel->giveKeyboardBack();
    m_state.session().paste(index);
}

void BoardItemListView::focusItem(const QUuid& id)
{
    Q_EMIT AppNotifications::shared().boardCancelInlineEdits();
    QPointer<BoardItemListView> self(this);
    QTimer::singleShot(50, this, [self, id] {
        if (!self)
            return;
        if (QWidget* row = self->rowFor(id))
            self->ensureWidgetVisible(row, 0, std::max(0, (self->viewport()->height() - row->height()) / 2));
        QTimer::singleShot(100, self, [self, id] {
            if (!self)
                return;
            const QList<BoardItem>& items = self->m_state.session().items();
            for (int i = 0; i < items.size(); ++i) {
                if (items.at(i).id == id) {
                    self->m_state.session().flashIndex(i);
                    return;
                }
            }
        });
    });
}

} // namespace quorvane

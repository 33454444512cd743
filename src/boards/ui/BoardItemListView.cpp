#include "boards/ui/BoardItemListView.h"

#include "boards/BoardSession.h"
#include "boards/BoardItemFilter.h"
#include "boards/BoardPanelState.h"
#include "boards/ui/BoardPanelControls.h"
#include "boards/ui/FocusableBoardPanel.h"
#include "boards/panel/BoardAddButton.h"
#include "boards/panel/BoardItemRow.h"
#include "platform/UserDefaults.h"
#include "ui/AppNotifications.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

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
    connect(&m_state, &BoardPanelState::selectionChanged, this, &BoardItemListView::updateRows);
    connect(&m_state.session(), &BoardSession::lastPastedIndexChanged, this, &BoardItemListView::updateRows);
    connect(&AppNotifications::shared(), &AppNotifications::boardCancelInlineEdits, this, [this] {
        for (BoardItemRow* row : std::as_const(m_allRows))
            row->cancelInlineEdit();
    });
    // "Bring this item into view" comes through the session (the picker's
    // Boards tab opening a found item); a request made before this view
    // existed waits there until it is taken.
    connect(&m_state.session(), &BoardSession::focusItemRequested, this, [this] {
        if (const std::optional<QUuid> id = m_state.session().takePendingFocusItem())
            focusItem(*id);
    });
    rebuildRows();
    if (const std::optional<QUuid> id = m_state.session().takePendingFocusItem())
        focusItem(*id);
}

void BoardItemListView::setPreviewHandler(std::function<void(const BoardItem&)> showPreview)
{
    m_showPreview = std::move(showPreview);
    m_builtItems.clear();
    m_builtItems.append(BoardItem()); // made again with the handler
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
    row->setSpacing(8);
    // The two share the row equally.
    auto* addText = new BoardAddButton(BoardAddButton::Kind::addText, BoardAddButton::Look::listRow, box);
    auto* addFile = new BoardAddButton(BoardAddButton::Kind::addFile, BoardAddButton::Look::listRow, box);
    connect(addText, &QAbstractButton::clicked, this, &BoardItemListView::addTextRequested);
    connect(addFile, &QAbstractButton::clicked, this, &BoardItemListView::addFileRequested);
    row->addWidget(addText, 1);
    row->addWidget(addFile, 1);
    return box;
}

void BoardItemListView::refreshChrome()
{
    const bool hintSeen = m_defaults.boolValue(hintSeenKey).value_or(false);
    Transition::setShown(m_hint, !hintSeen, 180, Transition::Entrance::fromTop, Transition::Exit::toTop);
    m_searchBar->setVisible(m_state.shouldShowItemSearch());
    m_clearSearch->setVisible(!m_state.itemSearchText().isEmpty());
    if (m_searchField->text() != m_state.itemSearchText())
        m_searchField->setText(m_state.itemSearchText());
}

void BoardItemListView::rebuildRows()
{
    refreshChrome();
    const int scroll = verticalScrollBar()->value();
    // Rows are made again only when the board's items changed; a search
    // only shows and hides the rows there are.
    if (m_state.session().items() != m_builtItems) {
        for (BoardItemRow* row : std::as_const(m_allRows)) {
            m_rowsLayout->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        m_allRows.clear();
        m_builtItems = m_state.session().items();
        const QList<BoardItem>& items = m_state.session().items();
        for (int index = 0; index < items.size(); ++index) {
            const BoardItem& item = items.at(index);
            const QUuid id = item.id;
            BoardItemRow::Services services;
            services.session = &m_state.session();
            services.showPreview = m_showPreview;
            auto* row = new BoardItemRow(item, index, services, m_rowsBox);
            connect(row, &BoardItemRow::toggleSelectRequested, this, [this, id] { m_state.toggleSelection(id); });
            connect(row, &BoardItemRow::editRequested, this, [this, id] { Q_EMIT editRequested(id); });
            connect(row, &BoardItemRow::dragStarted, this, &BoardItemListView::dragStarted);
            connect(row, &BoardItemRow::inlineEditCommitted, this,
                    [this, index](const QString& text) { m_state.session().update(index, text); });
            connect(row, &BoardItemRow::labelEditorRequested, this, [](const QUuid& itemId, const QString& existing) {
                Q_EMIT AppNotifications::shared().boardShowLabelEditor(itemId, existing);
            });
            // A paste goes to the front program: a field of the panel that holds
            // the keyboard (the search) gives it back before the paste lands.
            connect(row, &BoardItemRow::pasted, this, [this] {
                if (FocusableBoardPanel* panel = boardPanelOf(this))
                    panel->giveKeyboardBack();
            });
            connect(row, &BoardItemRow::keyboardWanted, this, [this](bool wanted) {
                FocusableBoardPanel* panel = boardPanelOf(this);
                if (!panel)
                    return;
                if (wanted)
                    panel->takeKeyboard(panel->focusWidget());
                else
                    panel->giveKeyboardBack();
            });
            m_rowsLayout->addWidget(row);
            m_allRows.append(row);
        }
    }

    const QList<IndexedBoardItem> shown = m_state.filteredItems();
    QSet<QUuid> shownIds;
    for (const IndexedBoardItem& entry : shown)
        shownIds.insert(entry.item.id);
    m_rows.clear();
    m_rowById.clear();
    for (BoardItemRow* row : std::as_const(m_allRows)) {
        const bool visible = shownIds.contains(row->item().id);
        row->setVisible(visible);
        if (visible) {
            m_rows.append(row);
            m_rowById.insert(row->item().id, row);
        }
    }
    const bool noMatch = shown.isEmpty() && !m_state.itemSearchText().isEmpty();
    m_noMatch->setVisible(noMatch);
    if (noMatch) {
        m_noMatch->setText(BoardItemFilter::noMatchText(m_state.itemSearchText()));
        QPalette palette = m_noMatch->palette();
        palette.setColor(QPalette::WindowText, Theme::metadataText());
        m_noMatch->setPalette(palette);
    }
    updateRows();
    QTimer::singleShot(0, this, [this, scroll] { verticalScrollBar()->setValue(scroll); });
}

void BoardItemListView::updateRows()
{
    const std::optional<int> pasted = m_state.session().lastPastedIndex();
    for (BoardItemRow* row : std::as_const(m_rows)) {
        row->setSelected(m_state.isSelected(row->item().id));
        row->setMultiSelectMode(m_state.isMultiSelectMode());
        row->setSelectedItemIDs(m_state.selectedItemIDs());
        row->setLastPastedIndex(pasted);
    }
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

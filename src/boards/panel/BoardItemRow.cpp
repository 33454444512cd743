#include "boards/panel/BoardItemRow.h"

#include "boards/BoardAssetThumbnail.h"
#include "boards/BoardRowDrag.h"
#include "boards/BoardRowText.h"
#include "boards/BoardSession.h"
#include "boards/panel/BoardAssetTile.h"
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/BoardKeyBadge.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/panel/BoardRowAccessible.h"
#include "boards/panel/BoardRowControls.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "ui/AccessibleAlert.h"
#include "ui/ActionButtonView.h"
#include "ui/LabelChipView.h"
#include "ui/LineClampedLabel.h"
#include "ui/MenuFocus.h"
#include "ui/AppNotifications.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>
#include <QVariantAnimation>

namespace quorvane {

namespace {

constexpr qreal cornerRadius = 8;
constexpr int padX = 10;
constexpr int padY = 9;
constexpr int expandedLines = 100000;

BoardItemRow::DragRunner& dragRunner()
{
    static BoardItemRow::DragRunner runner;
    return runner;
}

// The small capsule under the pointer while a row is dragged.
QPixmap dragPill(const QString& symbol, const QString& text, qreal ratio)
{
    const QFont font = Theme::font(12, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const int symbolPixels = 11;
    const qreal maxWidth = 200;
    const qreal padH = 12, padV = 7, gap = 6;
    const qreal textRoom = maxWidth - 2 * padH - symbolPixels - gap;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, textRoom);
    const QSizeF size(std::min(maxWidth, 2 * padH + symbolPixels + gap + metrics.horizontalAdvance(shown)),
                      std::max<qreal>(metrics.height(), symbolPixels) + 2 * padV);
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(QPointF(0, 0), size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::accent());
    painter.drawRoundedRect(frame, size.height() / 2, size.height() / 2);
    painter.setPen(QPen(QColor(255, 255, 255, 64), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), size.height() / 2, size.height() / 2);
    const QPixmap icon = SymbolIcons::pixmap(symbol, QSize(symbolPixels, symbolPixels), Qt::white, ratio);
    painter.drawPixmap(QPointF(padH, (size.height() - symbolPixels) / 2), icon);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(padH + symbolPixels + gap, 0, textRoom, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     shown);
    return pixmap;
}

// The grip's own drag: the item's label on an accent capsule.
QPixmap handlePill(const QString& label, qreal ratio)
{
    const QFont font = Theme::font(11, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(label, Qt::ElideRight, 220);
    const QSizeF size(metrics.horizontalAdvance(shown) + 20, metrics.height() + 12);
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(Theme::accent(), 0.85));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), size.height() / 2, size.height() / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, shown);
    return pixmap;
}

// The hairline between the hover bar's buttons.
class HoverBarSeparator : public QWidget {
public:
    explicit HoverBarSeparator(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(5, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRectF(2, 0, 1, 16), Theme::glassSeparator());
    }
};

// The rounded container of the hover buttons.
class HoverBar : public QWidget {
public:
    explicit HoverBar(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Theme::glassActionContainer());
        painter.setPen(QPen(Theme::glassSeparator(), 0.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
    }
};

bool isOwnWidget(const QObject* source)
{
    for (const QObject* each = source; each; each = each->parent()) {
        if (qobject_cast<const BoardItemRow*>(each))
            return true;
    }
    return false;
}

} // namespace

BoardItemRow::BoardItemRow(const BoardItem& item, int index, Services services, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_index(index)
    , m_services(std::move(services))
{
    setAttribute(Qt::WA_Hover);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_item.customLabel && !m_item.customLabel->isEmpty() ? *m_item.customLabel : m_item.label);
    setAccessibleDescription(QStringLiteral("Click to paste this item"));
    installBoardRowAccessibility();
    // The list puts one row in the Tab order and the arrows move between
    // them; the Menu key opens the focused row's menu.
    setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padX, padY, padX, padY);
    layout->setSpacing(8);

    m_handle = new BoardRowDragHandle(this);
    connect(m_handle, &BoardRowDragHandle::dragRequested, this, [this] { runDrag(true); });
    layout->addWidget(m_handle, 0, Qt::AlignVCenter);

    // The key column keeps its width on rows without a key, so every row's
    // content starts at the same place.
    m_keyColumn = new QWidget(this);
    m_keyColumn->setFixedWidth(BoardKeyBadge::widestWidth());
    auto* keyLayout = new QHBoxLayout(m_keyColumn);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    showKey();
    layout->addWidget(m_keyColumn, 0, Qt::AlignVCenter);

    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(4);
    // Short content sits in the middle of a row made taller by its buttons.
    columnLayout->addStretch(1);
    if (m_item.customLabel && !m_item.customLabel->isEmpty()) {
        auto* chip = new LabelChipView(ItemLabelChip{*m_item.customLabel, std::nullopt}, column);
        connect(chip, &LabelChipView::editRequested, this,
                [this] { Q_EMIT labelEditorRequested(m_item.id, m_item.customLabel.value_or(QString())); });
        columnLayout->addWidget(chip, 0, Qt::AlignLeft);
    }
    columnLayout->addWidget(buildContent());
    columnLayout->addStretch(1);
    layout->addWidget(column, 1);
    layout->addSpacing(6 - layout->spacing() > 0 ? 6 - layout->spacing() : 0);

    if (offersExpand()) {
        m_expand = new BoardExpandButton(this);
        connect(m_expand, &BoardExpandButton::clicked, this, [this] { setExpanded(!m_expanded); });
        layout->addWidget(m_expand, 0, Qt::AlignVCenter);
    } else {
        layout->addSpacing(BoardExpandButton::side);
    }

    m_hoverBar = buildHoverBar();
    // Its place is kept while hidden: the pointer on its way to the expand
    // control shows the buttons, and nothing may slide in under it.
    QSizePolicy barPolicy = m_hoverBar->sizePolicy();
    barPolicy.setRetainSizeWhenHidden(true);
    m_hoverBar->setSizePolicy(barPolicy);
    m_hoverBar->hide();
    layout->addWidget(m_hoverBar, 0, Qt::AlignVCenter);
    // Rows are at least as high as with their buttons shown, so pointing at
    // a row never moves the rows below it.
    setMinimumHeight(m_hoverBar->sizeHint().height() + 2 * padY);

    m_flash = new QVariantAnimation(this);
    m_flash->setDuration(400);
    m_flash->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_flash, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_flashOpacity = value.toReal();
        update();
    });

    m_pendingPaste = new QTimer(this);
    m_pendingPaste->setSingleShot(true);
    connect(m_pendingPaste, &QTimer::timeout, this, &BoardItemRow::pasteNow);

    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

BoardItemRow::~BoardItemRow() = default;

void BoardItemRow::setIndex(int index)
{
    if (index == m_index)
        return;
    const std::optional<QChar> before = hotkeyKey();
    m_index = index;
    if (hotkeyKey() != before)
        showKey();
}

void BoardItemRow::showKey()
{
    auto* badge = m_keyColumn->findChild<BoardKeyBadge*>(QString(), Qt::FindDirectChildrenOnly);
    const std::optional<QChar> key = hotkeyKey();
    if (badge && (!key || badge->key() != *key)) {
        delete badge;
        badge = nullptr;
    }
    if (key && !badge) {
        badge = new BoardKeyBadge(*key, m_keyColumn);
        m_keyColumn->layout()->addWidget(badge);
        m_keyColumn->layout()->setAlignment(badge, Qt::AlignCenter);
        badge->show();
    }
    m_keyColumn->setAttribute(Qt::WA_TransparentForMouseEvents, !key);
}

BoardSession& BoardItemRow::session() const
{
    Q_ASSERT(m_services.session);
    return *m_services.session;
}

std::optional<QChar> BoardItemRow::hotkeyKey() const
{
    return BoardRowText::hotkeyKey(m_index);
}

bool BoardItemRow::offersExpand() const
{
    return m_item.type == BoardItemType::text && BoardRowText::offersExpand(m_item.content);
}

QWidget* BoardItemRow::buildContent()
{
    if (m_item.type != BoardItemType::text)
        return buildAssetContent();
    auto* box = new QWidget(this);
    m_textBox = new QVBoxLayout(box);
    m_textBox->setContentsMargins(0, 0, 0, 0);
    m_textBox->setSpacing(3);
    rebuildTextContent();
    return box;
}

QWidget* BoardItemRow::buildAssetContent()
{
    auto* box = new QWidget(this);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    Q_ASSERT(m_services.thumbnails);
    BoardAssetThumbnail& thumbnails = *m_services.thumbnails;
    layout->addWidget(new BoardAssetTile(m_item, session().assetPath(m_item), session().workingBoardId(), thumbnails,
                                         box),
                      0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* label = new LineClampedLabel(Theme::font(13, QFont::Medium), ColorRole::primaryText, 1, box);
    label->setText(m_item.label);
    auto* kind = new LineClampedLabel(Theme::font(10), ColorRole::metadataText, 1, box);
    kind->setText(m_item.preview());
    names->addWidget(label);
    names->addWidget(kind);
    layout->addLayout(names, 1);
    return box;
}

void BoardItemRow::rebuildTextContent()
{
    if (!m_textBox)
        return;
    if (m_textContent) {
        m_textContent->hide();
        m_textContent->deleteLater();
    }
    m_preview = nullptr;
    m_editor = nullptr;
    auto* holder = new QWidget(m_textBox->parentWidget());
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    if (m_inlineEditing) {
        m_editor = new BoardInlineEditor(holder);
        // It gives back only the keyboard it took; a click into it takes
        // the keyboard, should it have gone meanwhile.
        FocusableBoardPanel::markAsBorrower(m_editor);
        makeKeyboardField(m_editor);
        layout->addWidget(m_editor);
        auto* hint = new QLabel(QStringLiteral("Return save \u00b7 Esc cancel"), holder);
        hint->setFont(Theme::font(9));
        QPalette colors = hint->palette();
        colors.setColor(QPalette::WindowText, Theme::withOpacity(Theme::metadataText(), 0.7));
        hint->setPalette(colors);
        hint->setContentsMargins(7, 0, 0, 0);
        layout->addWidget(hint);
        connect(m_editor, &BoardInlineEditor::submitted, this, &BoardItemRow::commitInlineEdit);
        connect(m_editor, &BoardInlineEditor::cancelled, this, &BoardItemRow::cancelInlineEdit);
        // Saved once the focus change is over: the row may be on its way out
        // (its window closing), and the field must not be replaced while it
        // is still handling the change.
        connect(m_editor, &BoardInlineEditor::focusLost, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (m_inlineEditing && m_shouldCommitOnBlur && m_editor && !m_editor->hasFocus())
                    commitInlineEdit();
            });
        });
    } else {
        const bool multiLine = BoardRowText::isMultiLine(m_item.content);
        const int lines = m_expanded ? expandedLines : (multiLine ? 1 : 2);
        m_preview = new LineClampedLabel(Theme::font(13, QFont::Medium), ColorRole::primaryText, lines, holder);
        m_preview->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_preview->setText(m_expanded || !multiLine ? BoardRowText::previewText(m_item.content)
                                                    : BoardRowText::collapsedPreview(m_item.content));
        m_preview->setToolTip(BoardRowText::inlineEditHelp());
        layout->addWidget(m_preview);
    }
    m_textContent = holder;
    m_textBox->addWidget(holder);
    // Shown at once, not on the layout's next turn: the editor can take
    // the focus as soon as it is made.
    if (isVisible())
        holder->show();
    setToolTip(m_inlineEditing || m_item.type != BoardItemType::text ? QString() : BoardRowText::inlineEditHelp());
}

QWidget* BoardItemRow::buildHoverBar()
{
    auto* bar = new HoverBar(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    const auto add = [&](const QString& icon, const QColor& color, bool destructive, const QString& help,
                         auto action) {
        auto* button = new ActionButtonView(icon, color, 0, 11, destructive, bar);
        button->setToolTip(help);
        button->setAccessibleName(help);
        connect(button, &ActionButtonView::clicked, this, action);
        layout->addWidget(button);
    };
    if (m_item.type == BoardItemType::text)
        add(QStringLiteral("pencil"), Theme::primaryText(), false, QStringLiteral("Edit this item"),
            [this] { Q_EMIT editRequested(); });
    if (m_services.showPreview)
        add(QStringLiteral("eye"), Theme::primaryText(), false, QStringLiteral("Quick Look preview"),
            [this] { m_services.showPreview(m_item); });
    layout->addWidget(new HoverBarSeparator(bar));
    add(QStringLiteral("trash.fill"), Theme::danger(), true, QStringLiteral("Remove this item"),
        [this] { removeItem(); });
    return bar;
}

QStringList BoardItemRow::hoverButtonHelp() const
{
    QStringList help;
    for (QObject* child : m_hoverBar->children()) {
        if (auto* button = qobject_cast<ActionButtonView*>(child))
            help.append(button->toolTip());
        else if (dynamic_cast<HoverBarSeparator*>(child))
            help.append(QString());
    }
    return help;
}

QString BoardItemRow::previewText() const
{
    return m_preview ? m_preview->text() : QString();
}

// --- State -------------------------------------------------------------------

void BoardItemRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void BoardItemRow::setMultiSelectMode(bool on)
{
    m_multiSelectMode = on;
}

void BoardItemRow::setLastPastedIndex(std::optional<int> index, bool flash)
{
    if (m_lastPastedIndex == index)
        return;
    m_lastPastedIndex = index;
    if (flash && index && *index == m_index)
        triggerFlash();
}

void BoardItemRow::triggerFlash()
{
    m_flash->stop();
    m_flashOpacity = 0.45;
    m_flash->setStartValue(0.45);
    m_flash->setEndValue(0.0);
    m_flash->start();
    update();
}

void BoardItemRow::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_handle->setRowHovered(hovered);
    // The pointer's buttons: the keyboard does the same with the row's keys
    // and its menu, and a screen reader would be told of them coming and
    // going at every step down the list.
    m_hoverBar->setVisible(hovered);
    update();
}

void BoardItemRow::setDropTarget(bool target)
{
    if (m_dropTarget == target)
        return;
    m_dropTarget = target;
    update();
}

void BoardItemRow::setExpanded(bool expanded)
{
    if (m_expanded == expanded || m_item.type != BoardItemType::text)
        return;
    m_expanded = expanded;
    if (m_expand)
        m_expand->setExpanded(expanded);
    if (!m_inlineEditing)
        rebuildTextContent();
}

// --- In-place editing ----------------------------------------------------------

void BoardItemRow::startInlineEdit()
{
    if (m_item.type != BoardItemType::text || m_inlineEditing)
        return;
    m_shouldCommitOnBlur = true;
    m_expanded = false;
    if (m_expand)
        m_expand->setExpanded(false);
    m_inlineEditing = true;
    rebuildTextContent();
    m_editor->setDraft(m_item.content);
    // Whoever hears this gives the editor the keyboard (the panel, once it
    // is active); nobody does in a row on its own.
    if (!isSignalConnected(QMetaMethod::fromSignal(&BoardItemRow::keyboardWanted)))
        m_editor->setFocus(Qt::OtherFocusReason);
    Q_EMIT keyboardWanted(true);
}

void BoardItemRow::commitInlineEdit()
{
    if (!m_inlineEditing)
        return;
    // A large text still on its way was not changed, and the field holds
    // only its beginning: nothing is saved.
    const bool changeable = m_editor && !m_editor->isLoading();
    const QString draft = changeable ? m_editor->draft() : QString();
    const QString trimmed = draft.trimmed();
    // Closed before anyone hears of it: the focus leaving the field as it
    // goes must not save a second time.
    endInlineEdit();
    if (!trimmed.isEmpty() && trimmed != m_item.content)
        Q_EMIT inlineEditCommitted(trimmed);
}

void BoardItemRow::cancelInlineEdit()
{
    if (!m_inlineEditing)
        return;
    m_shouldCommitOnBlur = false;
    endInlineEdit();
}

void BoardItemRow::endInlineEdit()
{
    m_inlineEditing = false;
    // The row holds the keyboard while the editor goes: left to itself,
    // the editor's focus would move on to the next row down the list.
    if (m_editor && m_editor->hasFocus())
        setFocus(Qt::OtherFocusReason);
    rebuildTextContent();
    Q_EMIT keyboardWanted(false);
}

// --- Painting and pointer ------------------------------------------------------

void BoardItemRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    if (m_selected)
        painter.fillPath(shape, Theme::withOpacity(Theme::accent(), 0.18));
    else if (m_hovered || hasFocus())
        painter.fillPath(shape, Theme::glassRowHover());
    else
        painter.fillPath(shape, Theme::withOpacity(Theme::glassBadgeFill(), 0.5));

    // The keyboard's row: a ring in the accent, which stands out from the
    // row's fill in either appearance as the hover colour alone does not.
    const qreal outline = hasFocus() ? 2.0 : (m_selected ? 1.5 : (m_dropTarget ? 2.0 : 0.0));
    if (outline > 0) {
        const qreal inset = outline / 2;
        painter.setPen(QPen(Theme::accent(), outline));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                                cornerRadius - inset);
    }
    if (m_flashOpacity > 0)
        painter.fillPath(shape, Theme::withOpacity(Theme::success(), m_flashOpacity));
}

void BoardItemRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void BoardItemRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void BoardItemRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    event->accept();
}

void BoardItemRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || m_inlineEditing)
        return;
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressed = false;
    runDrag(false);
}

void BoardItemRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->accept();
        return;
    }
    m_pressed = false;
    event->accept();
    if (rect().contains(event->position().toPoint()))
        handleClick(event->position().toPoint(), event->modifiers());
}

void BoardItemRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    m_pressed = false;
    if (event->button() == Qt::LeftButton && !m_inlineEditing && inTextPreview(event->position().toPoint())) {
        m_pendingPaste->stop();
        startInlineEdit();
    }
}

bool BoardItemRow::inTextPreview(const QPoint& pos) const
{
    return m_preview && m_preview->isVisible()
           && QRect(m_preview->mapTo(this, QPoint(0, 0)), m_preview->size()).contains(pos);
}

void BoardItemRow::handleClick(const QPoint& pos, Qt::KeyboardModifiers modifiers)
{
    if (m_inlineEditing) {
        commitInlineEdit();
        return;
    }
    if ((modifiers | QGuiApplication::queryKeyboardModifiers()) & Qt::ControlModifier) {
        Q_EMIT toggleSelectRequested();
        return;
    }
    if (m_multiSelectMode) {
        Q_EMIT toggleSelectRequested();
        return;
    }
    // A click on the text may be the first of a double click that edits it:
    // the paste waits until that cannot be.
    if (inTextPreview(pos)) {
        m_pendingPaste->start(QApplication::doubleClickInterval());
        return;
    }
    pasteNow();
}

void BoardItemRow::pasteNow()
{
    session().paste(m_index);
    Q_EMIT pasted(m_index);
}

// --- Context menu ------------------------------------------------------------------

QMenu* BoardItemRow::createContextMenu()
{
    auto* menu = new QMenu;
    const auto icon = [](const char* name) { return SymbolIcons::icon(QString::fromLatin1(name)); };
    if (m_item.type == BoardItemType::text)
        menu->addAction(icon("pencil"), QStringLiteral("Edit"), this, [this] { Q_EMIT editRequested(); });
    menu->addAction(icon("tag"), m_item.customLabel ? QStringLiteral("Edit label\u2026") : QStringLiteral("Add label\u2026"),
                    this, [this] { Q_EMIT labelEditorRequested(m_item.id, m_item.customLabel.value_or(QString())); });
    if (m_item.customLabel)
        menu->addAction(icon("tag.slash"), QStringLiteral("Remove label"), this,
                        [this] { session().setCustomLabel(m_item.id, std::nullopt); });
    if (m_services.showPreview)
        menu->addAction(icon("eye"), QStringLiteral("Quick Look"), this, [this] { m_services.showPreview(m_item); });
    menu->addAction(icon("doc.on.doc"), QStringLiteral("Duplicate"), this, [this] { session().duplicate(m_index); });
    // The order decides which key pastes which item: the keyboard's way to
    // reorder, as Alt+Up and Alt+Down do on the row.
    QAction* up = menu->addAction(icon("arrow.up"), QStringLiteral("Move Up"), this, [this] { Q_EMIT moveRequested(-1); });
    up->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    QAction* down =
        menu->addAction(icon("arrow.down"), QStringLiteral("Move Down"), this, [this] { Q_EMIT moveRequested(1); });
    down->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    const int count = int(session().items().size());
    up->setEnabled(m_index > 0);
    down->setEnabled(m_index + 1 < count);
    menu->addSeparator();
    menu->addAction(icon("trash"), QStringLiteral("Delete"), this, [this] { removeItem(); });
    return menu;
}

void BoardItemRow::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // The X server sends the Menu key as a context menu event at the
    // pointer too, ahead of the key; the key itself opens the menu, at the
    // row.
    if (event->reason() != QContextMenuEvent::Mouse)
        return;
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void BoardItemRow::showContextMenuAtRow()
{
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    MenuFocus::tellFocusWhenClosed(*menu);
    menu->popup(mapToGlobal(QPoint(padX + 24, std::min(height() - 1, 28))));
    // Opened from the keyboard: Return takes the first entry at once, as
    // in a menu opened from a menu bar, instead of only lighting it up.
    if (!menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().first());
}

void BoardItemRow::keyPressEvent(QKeyEvent* event)
{
    // The keys of a focused row do what the pointer does: Return pastes as
    // a click, Delete removes as the trash button, the Menu key (or
    // Shift+F10) opens the menu a right click opens. Escape is the panel's,
    // as from anywhere in it.
    const Qt::KeyboardModifiers others = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool menuKey = (key == Qt::Key_Menu && others == Qt::NoModifier)
                         || (key == Qt::Key_F10 && others == Qt::ShiftModifier);
    const bool plain = others == Qt::NoModifier;
    if (!menuKey && !(plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete))) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat())
        return;
    if (menuKey)
        showContextMenuAtRow();
    else if (key == Qt::Key_Delete)
        removeItem();
    else
        pasteNow();
}

void BoardItemRow::removeItem()
{
    // The row goes with its item: what a screen reader hears is said from
    // the panel, once the keyboard has moved on to the row in its place.
    const QString notice = BoardRowText::removedNotice(m_item);
    QPointer<QWidget> panel = window();
    session().remove(m_index);
    QTimer::singleShot(0, panel, [panel, notice] { AccessibleAlert::say(panel, notice); });
}

void BoardItemRow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void BoardItemRow::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// --- Drags -----------------------------------------------------------------------

std::unique_ptr<QMimeData> BoardItemRow::dragData(bool handleOnly) const
{
    if (handleOnly)
        return std::make_unique<BoardRowMimeData>(m_index);
    return BoardRowDrag::mimeData(m_item, m_index, session().assetPath(m_item));
}

void BoardItemRow::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

void BoardItemRow::runDrag(bool handleOnly)
{
    if (m_dragging)
        return;
    m_pendingPaste->stop();
    if (!handleOnly) {
        Q_EMIT dragStarted();
        BoardRowDrag::pending() =
            BoardRowDrag::multiItemDrag(m_item, session().items(), m_selectedIDs, session().loadedBoardId());
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(handleOnly).release());
    const qreal ratio = devicePixelRatioF();
    const QPixmap pill = handleOnly ? handlePill(m_item.label, ratio)
                                    : dragPill(BoardRowText::dragChipSymbol(m_item, m_selectedIDs),
                                               BoardRowText::dragChipText(m_item, m_selectedIDs), ratio);
    drag->setPixmap(pill);
    drag->setHotSpot(QPoint(int(pill.width() / ratio / 2), int(pill.height() / ratio / 2)));
    m_dragging = true;
    QPointer<BoardItemRow> self(this);
    // Copy only: a file dragged into a file manager is never taken out of
    // the board's folder.
    const Qt::DropActions actions = Qt::CopyAction;
    if (dragRunner()) {
        dragRunner()(*drag, actions);
        delete drag;
    } else {
        // Qt keeps the drag until the program it was dropped on has read
        // its data, and deletes it then.
        drag->exec(actions, Qt::CopyAction);
    }
    // The drag is over: the panel's rail goes and a drop on it is carried
    // out. Announced app-wide, as a drop may have taken this row away.
    if (!handleOnly)
        Q_EMIT AppNotifications::shared().boardDragEnded();
    // A drop on another row rebuilds the list, this row included.
    if (self)
        m_dragging = false;
}

std::optional<int> BoardItemRow::acceptedSource(const QDropEvent* event) const
{
    return BoardRowDrag::reorderSource(event->mimeData(), isOwnWidget(event->source()));
}

void BoardItemRow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptedSource(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setDropTarget(true);
}

void BoardItemRow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptedSource(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void BoardItemRow::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    setDropTarget(false);
}

void BoardItemRow::dropEvent(QDropEvent* event)
{
    setDropTarget(false);
    const std::optional<int> source = acceptedSource(event);
    if (!source || *source == m_index) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const int from = *source;
    const int to = m_index;
    // The board rebuilds its rows as it changes; the move runs once the
    // drop has returned to the drag's own loop.
    QPointer<BoardSession> board(&session());
    QTimer::singleShot(0, board, [board, from, to] {
        if (board)
            board->move(from, to);
    });
}

} // namespace quorvane
